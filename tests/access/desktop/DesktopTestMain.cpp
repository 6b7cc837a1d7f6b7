#include "DesktopAccessibility.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// Runs on a real X server and session bus: scripts/test starts it under dbus-run-session and xvfb-run.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    // The desktop's accessibility must be on before the applications under test start.
    corvane::test::turnDesktopAccessibilityOn();
    return RUN_ALL_TESTS();
}
