#include "../desktop/DesktopAccessibility.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// Runs inside a headless Wayland compositor on a private session bus: tests/wayland/weston-session starts
// both. This process draws nothing; the applications under test are native Wayland clients.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
