/*
 * Checks how parts of the settings look and how they appear to assistive tools: the accessible
 * face of an excluded-app chip, the danger colour of a menu item, and the cross-fade between
 * sections. Colour is judged on pixels of an offscreen render. The fade is judged on a manual
 * clock, so each look is read at an exact moment instead of after a real wait.
 */
#include "SettingsFixture.h"
#include "design/AnimationClock.h"
#include "designsystem/CorvaneMenu.h"
#include "settings/DestructiveMenuItem.h"
#include "settings/ExcludedAppChip.h"
#include "settings/LanguagesPane.h"
#include "settings/ModelPane.h"
#include "settings/SectionTransition.h"

#include <QAccessible>
#include <QMenu>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::findNamed;
using test::renderAt2x;
using test::SettingsWorld;

TEST(ExcludedAppChipTest, RemovalIsANamedAccessibilityActionOfOneElement) {
    SettingsWorld world;
    // Each entry is an identifier followed by a shown name. They differ for the second, "Gimp" and
    // "GIMP", so the checks below can tell which is used: the action carries the name, the final
    // check reads the identifier.
    world.settings.setExcludedApps({{QStringLiteral("XTerm"), QStringLiteral("XTerm")},
                                    {QStringLiteral("Gimp"), QStringLiteral("GIMP")}});
    ModelPane pane(world.settings, *world.catalog, world.journal, world.inputs().actions,
                   world.inputs().confirmRemoval);
    auto* chip = findNamed<ExcludedAppChip>(*pane.excludedArea(), QStringLiteral("XTerm"));
    ASSERT_NE(chip, nullptr);

    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(chip);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("XTerm"));
    EXPECT_EQ(element->childCount(), 0) << "the name and the remove mark read as one element";
    QAccessibleActionInterface* actions = element->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{QStringLiteral("Ne plus exclure XTerm")});

    // An action name that belongs to another chip must be ignored, so both entries are still there
    // afterwards.
    actions->doAction(QStringLiteral("Ne plus exclure GIMP")); // not this chip's action
    EXPECT_EQ(world.settings.excludedApps().size(), 2u);
    actions->doAction(QStringLiteral("Ne plus exclure XTerm"));
    ASSERT_EQ(world.settings.excludedApps().size(), 1u);
    EXPECT_EQ(world.settings.excludedApps()[0].bundleID, QStringLiteral("Gimp"));
}

// How many pixels of `image` inside `rect` (logical) are close to `colour`.
int pixelsNear(const QImage& image, const QRect& rect, QColor colour) {
    const qreal ratio = image.devicePixelRatio();
    // The rect is logical while the image is in device pixels, so origin and size are both scaled.
    // At ratio 2, a 100 by 20 item is scanned as 200 by 40 pixels. QRect's bottom and right are
    // inclusive, hence `<=` in the loops.
    const QRect pixels(rect.topLeft() * ratio, rect.size() * ratio);
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed and must stay below 60: 19 on each channel
            // gives 57 and counts, 20 on each gives 60 and does not. This takes in slightly
            // blended edge pixels of the text.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                60)
                ++count;
        }
    return count;
}

TEST(DestructiveMenuItemTest, NePlusApprendreIsDrawnInTheDangerColour) {
    SettingsWorld world;
    LanguagesPane pane(world.settings);
    ASSERT_FALSE(pane.chips().isEmpty());
    QMenu* menu = pane.chips()[0]->menu();
    // The removal entry is expected last in the chip's menu; the loop below then requires that it
    // is the only destructive one.
    QAction* remove = menu->actions().back();
    ASSERT_EQ(remove->text(), QStringLiteral("Ne plus apprendre"));
    EXPECT_TRUE(isDestructive(remove));
    // C1 serves as the plain item to compare with: the danger colour must show in the removal row
    // and be absent from this one.
    QAction* level = nullptr;
    for (QAction* action : menu->actions()) {
        EXPECT_EQ(isDestructive(action), action == remove) << action->text().toStdString();
        if (action->text() == QStringLiteral("C1"))
            level = action;
    }
    ASSERT_NE(level, nullptr);

    menu->ensurePolished();
    menu->adjustSize();
    const QImage image = renderAt2x(*menu, QStringLiteral("settings-languages-chip-menu"));
    const QColor danger = toQColor(CorvanePalette::givre().danger);
    // Item geometry is read after the render, which may resize the menu, so the rects match the
    // picture being scanned.
    EXPECT_GT(pixelsNear(image, menu->actionGeometry(remove), danger), 20);
    EXPECT_EQ(pixelsNear(image, menu->actionGeometry(level), danger), 0);
}

TEST(SectionTransitionTest, TheOldPaneSinksOutAsTheNewOneRisesIn) {
    using namespace SectionTransition;
    // The two looks mirror each other: arriving goes from {0, 8} to {1, 0} while leaving goes from
    // {1, 0} to {0, 8}, and halfway both are {0.5, 4}.
    const struct {
        double progress;
        Look arriving;
        Look leaving;
    } rows[] = {
        {0, {0, 8}, {1, 0}},
        {0.5, {0.5, 4}, {0.5, 4}},
        {1, {1, 0}, {0, 8}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(arriving(row.progress), row.arriving) << row.progress;
        EXPECT_EQ(leaving(row.progress), row.leaving) << row.progress;
    }
    EXPECT_EQ(SectionTransition::progress(0), 0);
    EXPECT_GT(SectionTransition::progress(duration / 2), 0.5) << "ease-out: ahead at half time";
    EXPECT_EQ(SectionTransition::progress(duration), 1);
}

TEST(SectionTransitionTest, AChangeOfSectionCrossFadesUnlessMotionIsReduced) {
    SettingsWorld world;
    auto clock = std::make_shared<ManualAnimationClock>(100);
    SettingsView view(world.inputs());
    ThemeEnvironment environment = view.environment();
    environment.clock = clock;
    // The clock is replaced before the section changes, so the transition starts on manual time
    // and moves only through advance().
    setThemeEnvironment(&view, environment);
    view.show();

    world.route.setSection(SettingsSection::languages);
    QList<LeavingPane*> leaving = view.findChildren<LeavingPane*>();
    // A change leaves one outgoing pane behind as a LeavingPane, while the incoming one gets its
    // effect on the parent shared with the title.
    ASSERT_EQ(leaving.size(), 1);
    auto* arriving = qobject_cast<ArrivingPaneEffect*>(view.paneTitle()->parentWidget()->graphicsEffect());
    ASSERT_NE(arriving, nullptr) << "the title and the pane come in together";
    EXPECT_EQ(leaving[0]->look(clock->now()), (SectionTransition::Look{1, 0}));
    EXPECT_EQ(arriving->look(clock->now()), (SectionTransition::Look{0, 8}));
    clock->advance(0.08);
    renderAt2x(view, QStringLiteral("settings-section-change-midway"));
    // Together with the 0.08 already elapsed, this goes past the end of the transition, so it also
    // shows that the looks hold their final values.
    clock->advance(SectionTransition::duration);
    EXPECT_EQ(leaving[0]->look(clock->now()), (SectionTransition::Look{0, 8}));
    EXPECT_EQ(arriving->look(clock->now()), (SectionTransition::Look{1, 0}));

    // Reduce motion: the new pane shows at once, nothing fades.
    world.settings.setAnimationLevel(AnimationLevel::reduced);
    // Panes from the earlier fade may still be children of the view, so the count is compared with
    // itself instead of with zero.
    const qsizetype before = view.findChildren<LeavingPane*>().size();
    world.route.setSection(SettingsSection::model);
    EXPECT_EQ(view.findChildren<LeavingPane*>().size(), before);
    EXPECT_EQ(view.paneTitle()->parentWidget()->graphicsEffect(), nullptr);
    EXPECT_EQ(view.paneTitle()->text(), QStringLiteral("Confidentialité"));
}

} // namespace
} // namespace corvane
