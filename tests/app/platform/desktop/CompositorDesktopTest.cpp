#include "platform/Compositor.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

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

// Runs the event loop until `done`, for at most five seconds; answers `done()`.
bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

TEST(CompositorDesktopTest, RunningExactlyWhileTheCompositorSelectionHasAnOwnerAndToldWhenItChanges) {
    Display* display = qtDisplay();
    ASSERT_NE(display, nullptr) << "needs an X server";
    const auto compositor = systemCompositor();
    ASSERT_FALSE(compositor->isRunning()) << "the test desktop runs no compositor";
    std::vector<bool> told;
    QObject::connect(compositor.get(), &Compositor::runningChanged,
                     [&] { told.push_back(compositor->isRunning()); });
    {
        test::CompositorSelectionOwner owner(display);
        ASSERT_TRUE(owner.owns());
        EXPECT_TRUE(compositor->isRunning());
        EXPECT_TRUE(waitUntil([&] { return !told.empty(); })) << "a compositor started";
    }
    EXPECT_FALSE(compositor->isRunning()) << "the owner went away";
    EXPECT_TRUE(waitUntil([&] { return told.size() == 2; })) << "the compositor stopped";
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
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
