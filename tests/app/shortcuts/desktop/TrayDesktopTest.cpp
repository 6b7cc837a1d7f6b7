#include "DesktopSession.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "menubar/StatusItemController.h"
#include "shell/WindowCoordinator.h"

#include <QLabel>
#include <QSystemTrayIcon>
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
