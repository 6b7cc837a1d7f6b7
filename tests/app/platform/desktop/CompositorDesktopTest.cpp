#include "platform/Compositor.h"

#include <QByteArray>
#include <QGuiApplication>
#include <gtest/gtest.h>

// Xlib last: its macros (None, Bool, Status) clash with names in the headers above.
// clang-format off
#include "CompositorSelectionOwner.h"
// clang-format on

namespace corvane {
namespace {

Display* qtDisplay() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

TEST(CompositorDesktopTest, RunningExactlyWhileTheCompositorSelectionHasAnOwner) {
    Display* display = qtDisplay();
    ASSERT_NE(display, nullptr) << "needs an X server";
    const auto compositor = systemCompositor();
    ASSERT_FALSE(compositor->isRunning()) << "the test desktop runs no compositor";
    {
        test::CompositorSelectionOwner owner(display);
        ASSERT_TRUE(owner.owns());
        EXPECT_TRUE(compositor->isRunning());
    }
    EXPECT_FALSE(compositor->isRunning()) << "the owner went away";
}

} // namespace
} // namespace corvane

// Runs on a real X server: scripts/test starts it under xvfb-run with a window manager.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
