/*
 * Tests the XP chip, the menu button and the entrance effect, first through their pure functions
 * and then through rendered pixels or simulated input. Time comes from hand-set clocks carried by
 * the environment, so a shine or an entrance can be stopped at a chosen instant. The environment
 * also decides whether anything moves or opens: the same widget is often tried in a still one and
 * then in a live one. Pixel checks derive their probe points from the geometry under test, so a
 * change to the chip's size, the menu's rows or the entrance's look moves the probes with it.
 */
#include "DesignRender.h"
#include "designsystem/CorvaneMenu.h"
#include "designsystem/PopIn.h"
#include "designsystem/XPChip.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::colourAt;
using test::near;

// The static functions and the live chip are held to the same label, so what a screen reader hears
// cannot drift from the tested text. Five billion does not fit in 32 bits, which keeps the amount
// a 64-bit number all the way to the string, and its digits are not grouped.
TEST(XPChipTest, TextsAndAccessibleLabel) {
    struct Case {
        qint64 xp;
        bool doubled;
        const char* text;
        const char* label;
    } const cases[] = {
        {12, false, "+12 XP", "12 points d'expérience"},
        {12, true, "+12 XP · doublés", "12 points d'expérience, doublés"},
        {0, false, "+0 XP", "0 points d'expérience"},
        {5'000'000'000, false, "+5000000000 XP", "5000000000 points d'expérience"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XPChip::text(c.xp, c.doubled), QString::fromUtf8(c.text));
        EXPECT_EQ(XPChip::accessibleLabel(c.xp, c.doubled), QString::fromUtf8(c.label));
        XPChipView chip(c.xp, c.doubled);
        QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&chip);
        EXPECT_EQ(a11y->text(QAccessible::Name), QString::fromUtf8(c.label));
        EXPECT_EQ(a11y->role(), QAccessible::StaticText);
        EXPECT_EQ(a11y->childCount(), 0);
    }
}

TEST(XPChipTest, ShineFollowsTheClock) {
    EXPECT_DOUBLE_EQ(XPChip::shinePhase(0), 0);
    // The shine repeats every 3 seconds, so 0.75 s into a cycle is phase 0.25. The large time
    // shows that the fraction survives at the size of a real clock reading.
    EXPECT_DOUBLE_EQ(XPChip::shinePhase(786'999'999.75), 0.25); // a multiple of 3, plus 0.75
    // A negative time wraps into the cycle before it: -0.75 s is 2.25 s into that one, and 2.25 /
    // 3 = 0.75.
    EXPECT_NEAR(XPChip::shinePhase(-0.75), 0.75, 1e-12);
    // At phase 0.425 the band's centre passes through the middle of the chip.
    const auto [from, to] = XPChip::shineLine(0.425);
    // The line's ends are in fractions of the chip's size, so a midpoint of 0.5, 0.5 is its centre
    // at any width.
    EXPECT_NEAR((from + to).x() / 2, 0.5, 1e-12);
    EXPECT_NEAR((from + to).y() / 2, 0.5, 1e-12);
}

TEST(XPChipTest, StillChipShowsOnlyTheFillAndTheShineMovesWhenLive) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        const double middle = 786'999'999 + 0.425 * 3; // phase 0.425
        XPChipView chip(12, true);
        chip.resize(chip.sizeHint());
        const QPointF probe(chip.width() / 2.0, 2.5);
        ThemeEnvironment still = test::stillEnvironment(*palette, middle);
        chip.setEnvironment(still);
        const QImage flat = test::renderWidget(chip, 2, Qt::black);
        // The widget is rendered over black, so the fill is composited over black as well before
        // the colours are compared.
        EXPECT_TRUE(near(colourAt(flat, probe), toQColor(palette->xpFill.composited(RGBA::black))));
        test::keepRender(flat, QStringLiteral("xp-%1").arg(test::paletteName(*palette)));

        ThemeEnvironment live = still;
        // Only this flag changes. The clock stays at phase 0.425, so any difference at the probe
        // comes from the shine.
        live.usesStaticBackdrop = false;
        chip.setEnvironment(live);
        const QImage shining = test::renderWidget(chip, 2, Qt::black);
        // A slack of 3 makes this demand a visible change, not a rounding difference.
        EXPECT_FALSE(near(colourAt(shining, probe), colourAt(flat, probe), 3)) << test::paletteName(*palette);
        live.clock = std::make_shared<ManualAnimationClock>(786'999'999); // phase 0: the band is outside
        chip.setEnvironment(live);
        EXPECT_TRUE(near(colourAt(test::renderWidget(chip, 2, Qt::black), probe), colourAt(flat, probe), 1));
    }
    EXPECT_GT(XPChip::size(12, true).width(), XPChip::size(12, false).width());
}

TEST(CorvaneMenuTest, TakesItsLabelsSizeAndOpensOnlyWhenLive) {
    auto* label = new QLabel(QStringLiteral("Graphite ⌄"));
    CorvaneMenu menu(label);
    QAction* chosen = menu.menu()->addAction(QStringLiteral("Givre"));
    int runs = 0;
    QObject::connect(chosen, &QAction::triggered, [&] { ++runs; });
    EXPECT_EQ(menu.sizeHint(), label->sizeHint());
    EXPECT_TRUE(menu.opens());

    // The still environment has to block the opening itself, not just report it: opens() is
    // checked first, then a real click must leave the menu closed.
    menu.setEnvironment(test::stillEnvironment(CorvanePalette::graphite()));
    EXPECT_FALSE(menu.opens());
    menu.resize(menu.sizeHint());
    QTest::mouseClick(&menu, Qt::LeftButton);
    EXPECT_FALSE(menu.menu()->isVisible());

    // A default environment counts as live, so no flag needs to be set for the menu to open.
    ThemeEnvironment live;
    menu.setEnvironment(live);
    QTest::mouseClick(&menu, Qt::LeftButton);
    EXPECT_TRUE(menu.menu()->isVisible());
    chosen->trigger();
    EXPECT_EQ(runs, 1);
    // An open popup takes mouse and keyboard input, so it is closed before the next test.
    menu.menu()->hide();
}

// WCAG contrast ratio of two opaque colours.
double contrast(QColor a, QColor b) {
    auto luminance = [](QColor c) {
        // Undoes the sRGB curve, since luminance is a weighted sum of linear light: a straight
        // segment near black, a power curve above it.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Putting the lighter colour on top makes the argument order irrelevant. Black on white gives
    // 1.05 / 0.05 = 21, equal colours give 1, and the added 0.05 keeps the divisor above zero for
    // black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The opened menu is the desktop's own, in the view's colours: readable on both palettes, its
// highlighted entry too, and light on a light view, dark on a dark one.
TEST(CorvaneMenuTest, OpenedMenuReadsWellInBothPalettes) {
    for (const CorvanePalette* palette : {&CorvanePalette::givre(), &CorvanePalette::graphite()}) {
        const QPalette colours = CorvaneMenu::menuPalette(*palette);
        const QColor window = colours.color(QPalette::Window);
        // The contrast function ignores alpha, so its results hold only if the window colour is
        // opaque.
        EXPECT_EQ(window.alpha(), 255);
        EXPECT_EQ(window.lightnessF() < 0.5, palette->isDark) << test::paletteName(*palette);
        // WCAG asks for 7 at its enhanced level and 4.5 at its minimum for normal text; plain
        // entries are held to the first, highlighted and disabled ones to the second.
        EXPECT_GE(contrast(colours.color(QPalette::Text), window), 7) << test::paletteName(*palette);
        EXPECT_GE(contrast(colours.color(QPalette::HighlightedText), colours.color(QPalette::Highlight)), 4.5)
            << test::paletteName(*palette);
        EXPECT_GE(contrast(colours.color(QPalette::Disabled, QPalette::Text), window), 4.5)
            << test::paletteName(*palette);

        // Handed down with the environment, and drawn with it.
        ThemedWidget host;
        auto* menu = new CorvaneMenu(new QLabel(QStringLiteral("Anglais ⌄")), &host);
        QAction* first = menu->menu()->addAction(QStringLiteral("Allemand"));
        menu->menu()->addAction(QStringLiteral("Espagnol"));
        ThemeEnvironment environment;
        environment.palette = *palette;
        // The environment is set on the host alone, so the popup can only get its colours through
        // the button inside it.
        setThemeEnvironment(&host, environment);
        QMenu* opened = menu->menu();
        EXPECT_EQ(opened->palette().color(QPalette::Window), window);
        // Polishing and sizing come first because the row rectangles read below depend on the
        // style and the final size.
        opened->ensurePolished();
        opened->adjustSize();
        opened->setActiveAction(first);
        const QImage image = test::renderWidget(*opened, 2);
        test::keepRender(image, QStringLiteral("menu-opened-%1").arg(test::paletteName(*palette)));
        // The style may lighten the base a little: what counts is the text on what is drawn.
        const QRect second = opened->actionGeometry(opened->actions()[1]);
        // Entry texts start at the left, so the right end of the row shows bare background.
        const QColor background = colourAt(image, QPointF(second.right() - 3, second.center().y()));
        EXPECT_EQ(background.lightnessF() < 0.5, palette->isDark);
        EXPECT_GE(contrast(colours.color(QPalette::Text), background), 7) << test::paletteName(*palette);
        const QRect highlighted = opened->actionGeometry(first);
        EXPECT_TRUE(near(colourAt(image, QPointF(highlighted.right() - 6, highlighted.center().y())),
                         colours.color(QPalette::Highlight), 3))
            << test::paletteName(*palette);
    }
}

// Screen readers meet a menu button named after its label, without the label as a second element; its
// show-menu action opens the menu only when a menu can open.
TEST(CorvaneMenuTest, ReadsAsAMenuButton) {
    CorvaneMenu menu(new QLabel(QStringLiteral("Graphite")));
    menu.menu()->addAction(QStringLiteral("Givre"));
    menu.resize(menu.sizeHint());
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_TRUE(a11y);
    EXPECT_EQ(a11y->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Graphite"));
    EXPECT_EQ(a11y->childCount(), 0);
    EXPECT_TRUE(a11y->state().hasPopup);
    // A name set on the widget takes over from the label's text, even for an interface already
    // handed out.
    menu.setAccessibleName(QStringLiteral("Apparence"));
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Apparence"));

    ASSERT_TRUE(a11y->actionInterface());
    menu.setEnvironment(test::stillEnvironment(CorvanePalette::graphite()));
    // The accessible action must obey the same condition as a click, so it is tried in a still
    // environment before a live one.
    a11y->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(menu.menu()->isVisible());
    menu.setEnvironment(ThemeEnvironment{});
    a11y->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(menu.menu()->isVisible());
    menu.menu()->hide();
}

TEST(PopInTest, LooksBeforeAndDuringTheEntrance) {
    EXPECT_EQ(PopIn::hidden(false, false), (PopIn::Look{0, 10, 0.965, 8}));
    EXPECT_EQ(PopIn::hidden(true, false), (PopIn::Look{0, 0, 1, 0})); // only the fade is left
    EXPECT_EQ(PopIn::hidden(false, true), PopIn::shown);              // a still picture starts finished
    EXPECT_EQ(PopIn::hidden(true, true), PopIn::shown);
    EXPECT_EQ(PopIn::at(1, false, false), PopIn::shown);
    // A spring can run past 1. Opacity and blur are clamped there, as an opacity of 1.04 or a
    // negative blur has no meaning.
    const PopIn::Look overshoot = PopIn::at(1.04, false, false);
    EXPECT_DOUBLE_EQ(overshoot.opacity, 1);
    EXPECT_DOUBLE_EQ(overshoot.blur, 0);

    // Delays: the stagger table, clamped; none under reduce motion.
    EXPECT_DOUBLE_EQ(PopIn::timing(2, false).delay(), 0.18);
    // An index beyond the table takes its last delay and a negative one its first, so a long list
    // does not wait ever longer.
    EXPECT_DOUBLE_EQ(PopIn::timing(40, false).delay(), 0.42);
    EXPECT_DOUBLE_EQ(PopIn::timing(-3, false).delay(), 0);
    EXPECT_DOUBLE_EQ(PopIn::timing(4, true).delay(), 0);
    EXPECT_DOUBLE_EQ(PopIn::timing(4, true).totalDuration(), 0.15);
}

TEST(PopInTest, EffectStartsWhenShownAndFollowsTheClock) {
    auto clock = std::make_shared<ManualAnimationClock>(10);
    ThemeEnvironment live;
    live.clock = clock;
    ThemedWidget host;
    // The host needs its environment before show(), because the effect starts at that moment and
    // its times are measured from this clock's 10.
    host.setEnvironment(live);
    auto* element = new QWidget(&host);
    auto* effect = new PopInEffect(element, 1);
    element->setGraphicsEffect(effect);
    EXPECT_FALSE(effect->hasStarted());
    host.show();
    ASSERT_TRUE(effect->hasStarted());
    EXPECT_EQ(effect->look(10.05), PopIn::hidden(false, false)); // still within the 0.1 s delay
    // With the 0.1 s delay over at 10.1, this is 0.2 s into the motion: partly visible and already
    // rising, but not finished.
    const PopIn::Look moving = effect->look(10.3);
    EXPECT_GT(moving.opacity, 0);
    EXPECT_LT(moving.offsetY, 10);
    EXPECT_FALSE(effect->isFinished(10.3));
    EXPECT_TRUE(effect->isFinished(12));
    EXPECT_EQ(effect->look(12), PopIn::shown);
}

// An opaque block that fills its whole rectangle.
class Block : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // With an opaque fill, the alpha found in a render is the effect's opacity and nothing else.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

// Caught mid-entrance and rendered at pixel ratio 2, the element covers its own rectangle, grown from
// its centre by the look's scale and lowered by its offset: not a quarter of it.
TEST(PopInTest, MidEntranceCoversItsAreaAtPixelRatioTwo) {
    auto clock = std::make_shared<ManualAnimationClock>(10);
    for (const bool reducesMotion : {false, true}) {
        ThemeEnvironment live;
        live.clock = clock;
        live.reducesMotion = reducesMotion;
        ThemedWidget host;
        host.setEnvironment(live);
        host.resize(400, 240);
        auto* element = new Block(&host);
        element->setGeometry(100, 60, 200, 100);
        auto* effect = new PopInEffect(element, 0);
        element->setGraphicsEffect(effect);
        host.show();
        ASSERT_TRUE(effect->hasStarted());
        // Index 0 has no delay. The reduced entrance lasts 0.15 s in all, so 0.08 s lands about
        // halfway, while the full one is still under way at 0.2 s.
        clock->advance(reducesMotion ? 0.08 : 0.2);
        const PopIn::Look look = effect->look(clock->now());
        // Guards the probes below: near 0 or at 1 the alpha checks would say little about a
        // running entrance.
        ASSERT_GT(look.opacity, 0.3);
        ASSERT_LT(look.opacity, 1);

        const QImage image = test::renderWidget(host, 2);
        // Scaling about the centre moves each side in by half the lost size. At scale 0.98 the
        // left edge goes from 100 to 102 and the width from 200 to 196; the offset then lowers the
        // top.
        const QRectF area(100 + 100 * (1 - look.scale), 60 + 50 * (1 - look.scale) + look.offsetY,
                          200 * look.scale, 100 * look.scale);
        // Blur softens the edge on both sides, so the probes keep clear of it: a blur of 4 gives
        // an inset of 7. Inside it the opacity is full, and just beyond it outside there must be
        // nothing.
        const qreal inset = 1.5 * look.blur + 1;
        const QRectF inside = area.adjusted(inset, inset, -inset, -inset);
        // The corners matter as much as the centre: an element drawn at half size on the doubled
        // image would still cover the top left probe but miss the bottom right one.
        for (const QPointF p : {inside.topLeft(), inside.topRight(), inside.bottomLeft(),
                                inside.bottomRight(), inside.center()}) {
            const QColor c = colourAt(image, p);
            EXPECT_NEAR(c.alphaF(), look.opacity, 0.06) << reducesMotion << " at " << p.x() << "," << p.y();
            EXPECT_NEAR(c.red(), c.alpha(), 3); // premultiplied red
        }
        const QRectF outside = area.adjusted(-inset - 1, -inset - 1, inset + 1, inset + 1);
        for (const QPointF p :
             {outside.topLeft(), outside.topRight(), outside.bottomLeft(), outside.bottomRight()})
            EXPECT_EQ(colourAt(image, p).alpha(), 0) << reducesMotion << " at " << p.x() << "," << p.y();
        test::keepRender(image,
                         reducesMotion ? QStringLiteral("popin-mid-reduced") : QStringLiteral("popin-mid"));
    }
}

} // namespace
} // namespace corvane
