#include <QApplication>
#include <gmock/gmock.h>

// Widget tests need a QApplication; scripts/test selects the offscreen platform.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
