#include "access/AtspiSelectionService.h"
#include "access/AtspiTextElement.h"
#include "access/DataControlClipboard.h"
#include "access/InertKeyboard.h"
#include "access/KWinWindowOrigin.h"
#include "access/ServiceHarness.h"
#include "access/SystemFocusAccess.h"
#include "access/desktop/DesktopAccessibility.h"
#include "access/desktop/FieldApp.h"

#include <atspi/atspi-constants.h>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using test::FieldApp;
using test::processUntil;

// The main job's capture and write-back in a native GTK 3 window that KWin activated, with the selection's
// rectangle placed on the screen through the KWin script's report of where the window is.
namespace {

TEST(KdePlacement, TheCapturedSelectionIsPlacedWhereKWinShowsItAndTheReplacementIsWrittenBack) {
    ASSERT_TRUE(test::turnDesktopAccessibilityOn());
    std::shared_ptr<KWinWindowOrigin> origin = KWinWindowOrigin::start();
    ASSERT_TRUE(origin);
    FieldApp field(QStringLiteral(CORVANE_GTK_FIELD), FieldApp::Display::wayland);
    ASSERT_TRUE(field.isReady());
    field.send(QStringLiteral("text Bonjour le monde entier"));
    field.send(QStringLiteral("focus field"));
    field.send(QStringLiteral("select monde"));
    ASSERT_TRUE(processUntil([&] {
        const auto report = origin->lastReport();
        return report && report->processID == field.pid();
    }));
    const QPointF corner = origin->lastReport()->bufferGeometry.topLeft();

    auto bus = AtspiBus::shared();
    auto focus = std::make_shared<SystemFocusAccess>(bus, true, origin);
    // The front application comes from the accessibility bus's activation and focus events.
    ASSERT_TRUE(processUntil([&] {
        const auto app = focus->frontmostApp();
        return app && app->processID == field.pid() && focus->focusedElement(*app);
    }));
    const auto app = *focus->frontmostApp();
    const auto element = focus->focusedElement(app);
    EXPECT_FALSE(element->windowRelative());

    // The toolkit's own rectangle, relative to its surface, moved by the surface's corner on the screen.
    const auto object = bus->focused();
    ASSERT_TRUE(object);
    const auto relative = AtspiTextElement(bus, *object, true).selectionBounds();
    ASSERT_TRUE(relative && relative->width() > 0);
    const QRectF expected = relative->translated(corner);
    EXPECT_EQ(element->selectionBounds(), expected);
    EXPECT_TRUE(origin->lastReport()->bufferGeometry.contains(expected));

    auto service = std::make_shared<AtspiSelectionService>(focus, DataControlClipboard::open(),
                                                           std::make_shared<InertKeyboard>());
    const CapturedSelection selection = value(outcome(service->capture(true, true)));
    EXPECT_EQ(selection.text, QStringLiteral("monde"));
    // What the panel is placed next to.
    EXPECT_EQ(selection.anchor, expected);
    ASSERT_EQ(failure(service->replace(selection, QStringLiteral("pays"))), std::nullopt);
    EXPECT_TRUE(processUntil([&] { return field.text() == QStringLiteral("Bonjour le pays entier"); }))
        << qPrintable(field.text());
}

} // namespace
