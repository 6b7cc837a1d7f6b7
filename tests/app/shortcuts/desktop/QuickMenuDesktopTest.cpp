#include "DesktopSession.h"
#include "access/LiveAccess.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "quickmenu/QuickMenuController.h"
#include "quickmenu/QuickMenuPanel.h"
#include "quickmenu/QuickMenuPlacement.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// The GTK text field of the access tests, driven line by line on its standard input.
class GtkField {
public:
    GtkField() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GDK_BACKEND"), QStringLiteral("x11"));
        environment.remove(QStringLiteral("NO_AT_BRIDGE"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(CORVANE_GTK_FIELD), {});
        m_ready = answer() == QStringLiteral("ready");
    }
    ~GtkField() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool isReady() const { return m_ready; }
    qint64 pid() const { return m_process.processId(); }
    QString send(const QString& line) {
        m_process.write((line + u'\n').toUtf8());
        return answer();
    }

private:
    QString answer() {
        if (!waitUntil([&] { return m_process.canReadLine(); }, 10000))
            return {};
        return QString::fromUtf8(m_process.readLine()).chopped(1);
    }
    QProcess m_process;
    bool m_ready = false;
};

} // namespace

TEST(QuickMenuDesktop, ARightClickOnASelectionOpensTheMenuThereAndAPlainClickClosesIt) {
    GtkField field;
    ASSERT_TRUE(field.isReady());
    field.send(QStringLiteral("text Bonjour le monde entier"));
    field.send(QStringLiteral("focus"));
    field.send(QStringLiteral("select monde"));
    QRect window;
    ASSERT_TRUE(waitUntil([&] { return !(window = windowOfProcess(field.pid())).isEmpty(); }, 10000));
    pump(300);

    AppSettings settings(std::make_shared<InMemorySettingsStore>());
    auto service = LiveAccess::selectionService();
    QuickMenuController controller(
        settings, [service](QPointF p) { return service->peek(p, true); }, [] { return false; },
        [](QuickCommand) {});
    controller.start();
    ASSERT_TRUE(controller.isWatching());

    // The field is the window's first row.
    const QPoint onField = window.topLeft() + QPoint(40, 14);
    FakeInput input;
    input.moveTo(onField.x(), onField.y());
    pump(100);
    input.click(3);
    ASSERT_TRUE(waitUntil([&] { return controller.isShown(); }, 3000));
    // Beside the pointer: the card's right edge 8 px to its left, or above and to its right.
    const QRectF glass = QuickMenuPlacement::toTopLeft(controller.glass(), 800);
    EXPECT_TRUE(qAbs(glass.right() - (onField.x() - 8)) <= 1 || qAbs(glass.left() - onField.x()) <= 1)
        << glass.left() << " " << glass.right() << " pointer " << onField.x();
    EXPECT_TRUE(controller.panel().isVisible());
    EXPECT_FALSE(controller.panel().isActiveWindow()); // the host keeps the keyboard

    // A plain click elsewhere closes it.
    input.moveTo(1100, 700);
    pump(50);
    input.click(1);
    EXPECT_TRUE(waitUntil([&] { return !controller.isShown(); }, 3000));

    // Turned off: the watch's own connection, and with it its event selection, is gone.
    const int watching = openDescriptorCount();
    settings.setShowsContextMenu(false);
    EXPECT_FALSE(controller.isWatching());
    EXPECT_EQ(openDescriptorCount(), watching - 1);
    input.moveTo(onField.x(), onField.y());
    pump(100);
    input.click(3);
    pump(500);
    EXPECT_FALSE(controller.isShown());
    input.tap(0xff1b); // Escape: close the host's own menu
}
