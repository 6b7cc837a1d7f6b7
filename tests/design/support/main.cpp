#include <QGuiApplication>
#include <gmock/gmock.h>

// Renders need a QGuiApplication (fonts, pixmaps); the offscreen platform is chosen unless one is set.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
