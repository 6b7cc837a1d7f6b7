#include "access/SwayWindowOrigin.h"

#include "access/SwayIpc.h"
#include "access/desktop/FieldApp.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::FieldApp;
using corvane::test::processUntil;

// The focused window's place from sway's tree, with a native GTK 3 window in a headless sway.
namespace {

TEST(SwayWindowOrigin, IsWhereSwayPutsTheFocusedNativeWindow) {
    FieldApp field(QStringLiteral(CORVANE_GTK_FIELD), FieldApp::Display::wayland);
    ASSERT_TRUE(field.isReady());
    const qint32 pid = field.pid();
    SwayWindowOrigin origin(SwayIpc::socketPath());
    ASSERT_TRUE(processUntil([&] { return origin.activeWindowOrigin(pid).has_value(); }));
    EXPECT_FALSE(origin.activeWindowOrigin(pid + 1));

    const QByteArray move =
        QByteArray("[pid=") + QByteArray::number(pid) + "] floating enable, move position 300 200";
    ASSERT_TRUE(SwayIpc::request(SwayIpc::socketPath(), SwayIpc::Message::runCommand, move));
    // The window's corner, inside sway's border and title.
    ASSERT_TRUE(processUntil([&] {
        const auto corner = origin.activeWindowOrigin(pid);
        return corner && corner->x() >= 300 && corner->x() < 340 && corner->y() >= 200 && corner->y() < 260;
    }));
}

TEST(SwayWindowOrigin, ReadsTheSurfaceCornerOffTheTree) {
    // A floating client with a 20-pixel shadow of its own, in a container at 300,200 with a 2-pixel border
    // and a 25-pixel title.
    const auto tree = QJsonDocument::fromJson(R"({"nodes": [{"nodes": [], "floating_nodes": [
        {"focused": false, "pid": 41, "rect": {"x": 0, "y": 0}, "window_rect": {"x": 0, "y": 0},
         "geometry": {"x": 0, "y": 0}},
        {"focused": true, "pid": 42, "rect": {"x": 300, "y": 200}, "window_rect": {"x": 2, "y": 25},
         "geometry": {"x": 20, "y": 20}}]}]})");
    EXPECT_EQ(SwayWindowOrigin::originInTree(tree.object(), 42), QPointF(282, 205));
    EXPECT_FALSE(SwayWindowOrigin::originInTree(tree.object(), 41));
}

} // namespace
