#include "DesktopSession.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "menubar/StatusItemController.h"
#include "shell/WindowCoordinator.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QSystemTrayIcon>
#include <QWindow>
#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {
struct Shell {
    AppSettings settings{std::make_shared<InMemorySettingsStore>()};
    WindowCoordinator windows{[] { return new QLabel(QStringLiteral("réglages")); },
                              [] { return new QLabel(QStringLiteral("progression")); }};
    int refreshes = 0;
    StatusItemController item{settings, MenuActions{}, [this] { ++refreshes; }};
    Shell() {
        item.setOnNoTrayHost([this] { windows.showSettings(); });
    }
};
} // namespace

TEST(TrayDesktop, WithoutATrayHostTheSettingsWindowOpens) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    Shell shell;
    shell.item.setVisible(true);
    ASSERT_NE(shell.windows.settingsWindow(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return shell.windows.settingsWindow()->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return shell.windows.settingsWindow()->isActiveWindow(); }));
}

TEST(TrayDesktop, TheIconSitsInARealTrayAndAClickOpensThePopoverUnderIt) {
    ScopedTray tray;
    ASSERT_TRUE(tray.isAvailable());
    Shell shell;
    shell.item.setVisible(true);
    EXPECT_EQ(shell.windows.settingsWindow(), nullptr);
    QSystemTrayIcon* icon = shell.item.trayIcon();
    ASSERT_NE(icon, nullptr);
    // Docked once the tray host has embedded it: trayer sits at the top right.
    ASSERT_TRUE(waitUntil([&] { return icon->geometry().left() > 640; }, 10000)) << icon->geometry().left();
    pump(300);
    const QRect geometry = icon->geometry();
    EXPECT_LT(geometry.top(), 30); // docked in the top panel

    FakeInput input;
    input.moveTo(geometry.center().x(), geometry.center().y());
    pump(100);
    input.click(1);
    ASSERT_TRUE(waitUntil([&] { return shell.item.isPopoverShown(); }));
    EXPECT_EQ(shell.refreshes, 1);
    const QRect popover = shell.item.popoverWindow()->geometry();
    EXPECT_GE(popover.top(), geometry.bottom());
    EXPECT_LE(popover.right(), 1280);

    // A click elsewhere closes it.
    input.moveTo(300, 600);
    pump(50);
    input.click(1);
    EXPECT_TRUE(waitUntil([&] { return !shell.item.isPopoverShown(); }));
}

// Qt's accessibility bridge takes each key event the X server delivers, asks the accessibility registry
// whether a listener wants it, and only then hands a copy on; a copy it still holds when the process ends
// is never freed. This tells when every key typed has been handed on.
class KeysHandedOn : public QObject {
public:
    KeysHandedOn() { qApp->installEventFilter(this); }
    bool settled() const { return !QAccessible::isActive() || m_held.isEmpty(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto id = std::make_tuple(int(event->type()), key->key(), key->nativeScanCode());
        if (event->spontaneous()) // installed last, this filter sees the event before the bridge
            m_held.append(id);
        else
            m_held.removeOne(id);
        return false;
    }

private:
    QList<std::tuple<int, int, quint32>> m_held;
};

// Ctrl+P, Ctrl+, and Ctrl+Q act as soon as the popover shows, whichever Corvane window had the keyboard
// before it opened: the popover takes the keyboard itself.
TEST(TrayDesktop, ThePopoversKeysWorkAsSoonAsItOpensWhicheverWindowHadTheKeyboard) {
    ScopedTray tray;
    ASSERT_TRUE(tray.isAvailable());
    QStringList done;
    MenuActions actions;
    actions.openProgress = [&] { done << "progress"; };
    actions.openSettings = [&] { done << "settings"; };
    actions.quit = [&] { done << "quit"; };
    AppSettings settings{std::make_shared<InMemorySettingsStore>()};
    WindowCoordinator windows{[] { return new QLabel(QStringLiteral("réglages")); },
                              [] { return new QLabel(QStringLiteral("progression")); }};
    StatusItemController item{settings, actions, [] {}};
    item.setVisible(true);
    ASSERT_TRUE(waitUntil([&] { return item.trayIcon()->geometry().left() > 640; }, 10000));

    const struct {
        const char* before; // the Corvane window that had the keyboard
        unsigned long key;
        const char* action;
    } rows[] = {
        {"none", XK_p, "progress"},         {"settings", XK_p, "progress"},
        {"progress", XK_comma, "settings"}, {"settings", XK_comma, "settings"},
        {"progress", XK_q, "quit"},         {"none", XK_q, "quit"},
    };
    FakeInput input;
    KeysHandedOn keys;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.before) + " then " + row.action);
        done.clear();
        QWidget* before = nullptr;
        if (std::string(row.before) == "settings") {
            windows.showSettings();
            before = windows.settingsWindow();
        } else if (std::string(row.before) == "progress") {
            windows.showProgress();
            before = windows.progressWindow();
        }
        if (before)
            ASSERT_TRUE(waitUntil([&] { return before->isActiveWindow(); }));
        // A popover that closed a moment ago is not opened again at once (the tray's own click): ask until
        // it opens.
        ASSERT_TRUE(waitUntil([&] {
            if (!item.isPopoverShown())
                item.toggle();
            return item.isPopoverShown();
        }));
        QWidget* popover = item.popoverWindow();
        // On screen, and nothing more waited for: a person presses the keys once they see it.
        ASSERT_TRUE(
            waitUntil([&] { return popover->windowHandle() && popover->windowHandle()->isExposed(); }));
        input.key(XK_Control_L, true);
        input.tap(row.key);
        input.key(XK_Control_L, false);
        EXPECT_TRUE(waitUntil([&] { return done == QStringList{row.action}; }))
            << done.join(',').toStdString();
        if (item.isPopoverShown())
            item.toggle();
        ASSERT_TRUE(waitUntil([&] { return !item.isPopoverShown(); }));
        for (QWidget* window : {windows.settingsWindow(), windows.progressWindow()})
            if (window)
                window->hide();
    }
    EXPECT_TRUE(waitUntil([&] { return keys.settled(); }));
}
