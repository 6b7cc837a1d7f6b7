#include "DesktopSession.h"
#include "access/AtspiBus.h"
#include "access/LiveAccess.h"
#include "access/SystemFocusAccess.h"
#include "access/desktop/FieldApp.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "quickmenu/QuickMenuController.h"
#include "quickmenu/QuickMenuPanel.h"
#include "quickmenu/QuickMenuPlacement.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

TEST(QuickMenuDesktop, ARightClickOnASelectionOpensTheMenuThereAndAPlainClickClosesIt) {
    FieldApp field(QStringLiteral(CORVANE_GTK_FIELD));
    ASSERT_TRUE(field.isReady());
    field.send(QStringLiteral("text Bonjour le monde entier"));
    field.send(QStringLiteral("focus"));
    field.send(QStringLiteral("select monde"));
    QRect window;
    ASSERT_TRUE(waitUntil([&] { return !(window = windowOfProcess(field.pid())).isEmpty(); }, 10000));
    // The window gets the focus before its field does, and the bus hears of both later still: wait until it
    // reports the field with its selection, as a person's right-click would find it.
    SystemFocusAccess access(AtspiBus::shared());
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto front = access.frontmostApp();
            if (!front || front->processID != field.pid())
                return false;
            const auto element = access.focusedElement(*front);
            return element && element->selectedText() == QStringLiteral("monde");
        },
        10000))
        << "the field's selection never reached the accessibility bus";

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
    // The peek asks the field over the accessibility bus, which a loaded machine answers slowly.
    ASSERT_TRUE(waitUntil([&] { return controller.isShown(); }, 10000));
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
