#include "DataControlRoundTrip.h"
#include "access/AtspiSelectionService.h"
#include "access/AtspiTextElement.h"
#include "access/DataControlClipboard.h"
#include "access/InertKeyboard.h"
#include "access/ServiceHarness.h"
#include "access/SwayIpc.h"
#include "access/SwayWindowOrigin.h"
#include "access/SystemFocusAccess.h"
#include "access/desktop/DesktopAccessibility.h"
#include "access/desktop/FieldApp.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using test::FieldApp;
using test::processUntil;

// The main job's capture and write-back in a native GTK 3 window that sway focused, its selection placed on
// the screen through sway's tree. sway has no key route: the write goes through the accessibility bus.
namespace {

TEST(SwayCapture, TheFocusedNativeSelectionIsCapturedPlacedAndWrittenBack) {
    ASSERT_TRUE(test::turnDesktopAccessibilityOn());
    // Listening before the window comes up and is focused.
    auto bus = AtspiBus::shared();
    // A headless sway has no keyboard, and without one no window gets the keyboard focus: a virtual keyboard
    // stays for the test (holding a modifier that the test's own commands do not mind).
    QProcess keyboard;
    keyboard.start(QStringLiteral("wtype"), {"-M", "shift", "-s", "60000", "-m", "shift"});
    ASSERT_TRUE(keyboard.waitForStarted());
    FieldApp field(QStringLiteral(CORVANE_GTK_FIELD), FieldApp::Display::wayland);
    ASSERT_TRUE(field.isReady());
    field.send(QStringLiteral("text Il fait beau aujourd'hui"));
    field.send(QStringLiteral("focus field"));
    field.send(QStringLiteral("select beau"));
    auto origin = std::make_shared<SwayWindowOrigin>(SwayIpc::socketPath());
    ASSERT_TRUE(processUntil([&] { return origin->activeWindowOrigin(field.pid()).has_value(); }));

    auto focus = std::make_shared<SystemFocusAccess>(bus, true, origin);
    ASSERT_TRUE(processUntil([&] {
        const auto app = focus->frontmostApp();
        return app && app->processID == field.pid() && focus->focusedElement(*app);
    }));
    const auto object = bus->focused();
    ASSERT_TRUE(object);
    const auto relative = AtspiTextElement(bus, *object, true).selectionBounds();
    ASSERT_TRUE(relative);

    auto service = std::make_shared<AtspiSelectionService>(focus, DataControlClipboard::open(),
                                                           std::make_shared<InertKeyboard>());
    const CapturedSelection selection = value(outcome(service->capture(true, true)));
    EXPECT_EQ(selection.text, QStringLiteral("beau"));
    EXPECT_EQ(selection.anchor, relative->translated(*origin->activeWindowOrigin(field.pid())));
    ASSERT_EQ(failure(service->replace(selection, QStringLiteral("chaud"))), std::nullopt);
    EXPECT_TRUE(processUntil([&] { return field.text() == QStringLiteral("Il fait chaud aujourd'hui"); }))
        << qPrintable(field.text());
    keyboard.kill();
    keyboard.waitForFinished();
}

TEST(SwayClipboard, CopiesOfOtherClientsAreReadWholeAndEveryFormatIsGivenBack) {
    test::expectEveryFormatReadAndGivenBack();
}

} // namespace
