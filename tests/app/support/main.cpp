#include <QApplication>
#include <gmock/gmock.h>

// Widget tests need a QApplication; they draw offscreen unless a platform is chosen (test discovery at
// build time runs without a display).
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
