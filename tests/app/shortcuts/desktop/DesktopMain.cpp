#include "DesktopSession.h"
#include "access/desktop/DesktopAccessibility.h"

#include <QApplication>
#include <gtest/gtest.h>

// Runs on a real X server and session bus: scripts/test starts it under dbus-run-session and xvfb-run.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    corvane::test::ensureWindowManager();
    // The quick menu's peek reads the selection over the accessibility bus: on before any application
    // under test starts.
    corvane::test::turnDesktopAccessibilityOn();
    const int status = RUN_ALL_TESTS();
    corvane::test::stopWindowManager();
    return status;
}
