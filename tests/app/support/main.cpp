#include <QApplication>
#include <gmock/gmock.h>

// Widget tests need a QApplication; scripts/test selects the offscreen platform.
int main(int argc, char** argv) {
    // Test discovery at build time runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
