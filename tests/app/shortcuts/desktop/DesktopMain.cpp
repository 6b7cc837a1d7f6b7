#include "DesktopSession.h"
#include "access/AccessibilityPermission.h"
#include "access/AtspiBus.h"

#include <QApplication>
#include <QDeadlineTimer>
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
    corvane::AccessibilityPermission::prompt();
    QDeadlineTimer deadline(10000);
    while (!(corvane::AccessibilityPermission::isGranted() && corvane::AtspiBus::shared()->isConnected()) &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const int status = RUN_ALL_TESTS();
    corvane::test::stopWindowManager();
    return status;
}
