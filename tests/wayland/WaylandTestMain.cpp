#include <QApplication>
#include <gtest/gtest.h>

// Runs inside a headless Wayland session that the suite's runner started (WAYLAND_DISPLAY set): Corvane's own
// windows go to XWayland, as in the product, where the session has one (DISPLAY set).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at build time) needs no session.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        fprintf(stderr, "No Wayland session: run this through its suite's session runner\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
