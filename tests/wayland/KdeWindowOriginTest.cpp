#include "access/KWinWindowOrigin.h"
#include "access/desktop/FieldApp.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::FieldApp;
using corvane::test::processUntil;

// The KWin script's reports of the active window, with a native GTK 3 window (Wayland, not XWayland) in a
// headless kwin_wayland.
namespace {

// Runs a KWin script of the test's own (KWin reads the file in the background, so it stays until the test
// process ends).
void runKWinScript(const QString& source) {
    auto& file = *new QTemporaryFile(QDir::temp().filePath(QStringLiteral("kwin-test-XXXXXX.js")), qApp);
    ASSERT_TRUE(file.open());
    file.write(source.toUtf8());
    file.close();
    auto call = [](const QString& method, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                           QStringLiteral("org.kde.kwin.Scripting"), method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message);
    };
    const QDBusReply<int> id =
        call(QStringLiteral("loadScript"), {file.fileName(), QStringLiteral("corvane-test")});
    ASSERT_TRUE(id.isValid() && id.value() >= 0);
    call(QStringLiteral("start"), {});
}

TEST(KdeWindowOrigin, FollowsTheActiveNativeWindowWhereverKWinPutsIt) {
    auto origin = KWinWindowOrigin::start();
    ASSERT_TRUE(origin);
    FieldApp field(QStringLiteral(CORVANE_GTK_FIELD), FieldApp::Display::wayland);
    ASSERT_TRUE(field.isReady());
    const auto reportsField = [&] {
        const auto report = origin->lastReport();
        return report && report->processID == field.pid();
    };
    ASSERT_TRUE(processUntil(reportsField)) << "the active native window was never reported";
    EXPECT_EQ(origin->activeWindowOrigin(field.pid()), origin->lastReport()->bufferGeometry.topLeft());
    // Another process's rectangles are never placed by this window.
    EXPECT_FALSE(origin->activeWindowOrigin(field.pid() + 1));

    // KWin moves the window: the report follows. The surface's corner is the frame's, moved in by KWin's
    // decoration or out by the client's own shadow.
    runKWinScript(QStringLiteral("const w = workspace.activeClient;"
                                 "w.frameGeometry = {x: 310, y: 205, width: w.frameGeometry.width,"
                                 " height: w.frameGeometry.height};"));
    const auto near = [](double a, double b) { return std::abs(a - b) < 80; };
    ASSERT_TRUE(processUntil([&] {
        const auto report = origin->lastReport();
        return report && report->processID == field.pid() && near(report->bufferGeometry.left(), 310) &&
               near(report->bufferGeometry.top(), 205);
    })) << "at "
        << origin->lastReport()->bufferGeometry.x() << "," << origin->lastReport()->bufferGeometry.y();
    EXPECT_EQ(origin->activeWindowOrigin(field.pid()), origin->lastReport()->bufferGeometry.topLeft());
}

} // namespace
