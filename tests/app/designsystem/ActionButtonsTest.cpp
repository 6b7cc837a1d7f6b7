/*
 * Checks the primary, secondary and icon buttons from three sides: the sizes computed from a spec,
 * the pixels they paint, and their response to the mouse. Drawing tests give a button a still
 * environment, size it to its own hint, render it at pixel ratio 2 and sample colours in points,
 * mostly in both the dark and the light palette. The environment and size must be set before
 * rendering, since no layout does it here. Press feedback is read against a hand-driven clock, so
 * no test waits for real time.
 */
#include "designsystem/ActionButtons.h"

#include "DesignRender.h"
#include "design/CorvaneType.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::colourAt;
using test::near;

// The shared starting point, which tests copy and then alter. Its 38 is the height and its 14 the
// padding on each side, which the expected sizes below rely on.
const ActionButtonSpec footer{
    QStringLiteral("Remplacer"), QStringLiteral("↵"), 38, 12, 13, QFont::DemiBold, 14, true};

TEST(ActionButtonsTest, KeyHintAddsAGapAndAKeyCapEvenWhenEmpty) {
    const QFont font = CorvaneType::font(13, QFont::DemiBold);
    const qreal title = QFontMetricsF(font).horizontalAdvance(footer.title);
    ActionButtonSpec bare = footer;
    bare.keyHint.reset();
    // 28 is the padding of 14 on both sides. With no key hint, neither gap nor cap is added.
    EXPECT_DOUBLE_EQ(ActionButton::layout(bare, font, true).size.width(), title + 28);
    EXPECT_FALSE(ActionButton::layout(bare, font, true).keyCap);

    ActionButtonSpec empty = footer;
    // An empty hint is still a hint: only an unset one drops the cap.
    empty.keyHint = QString();
    const ActionButton::Layout withEmpty = ActionButton::layout(empty, font, true);
    ASSERT_TRUE(withEmpty.keyCap);
    EXPECT_EQ(withEmpty.keyCap->size(), QSizeF(20, 20));
    // Title, gap of 8, cap of 20, then 28 of padding.
    EXPECT_DOUBLE_EQ(withEmpty.size.width(), title + 8 + 20 + 28);
    EXPECT_DOUBLE_EQ(withEmpty.keyCap->left(), withEmpty.title.right() + 8);
    EXPECT_DOUBLE_EQ(withEmpty.size.height(), 38);
}

// The measures a button keeps follow its spec: a new title or key hint sizes it as a new button would be.
TEST(ActionButtonsTest, ANewSpecIsMeasuredAgain) {
    PrimaryActionButton button(footer);
    SecondaryActionButton secondary(footer);
    // Asking for the size before the change makes the button measure the old spec, so a stale
    // measure would show up below.
    const QSize before = button.sizeHint();
    ActionButtonSpec longer = footer;
    longer.title = QStringLiteral("Remplacer le texte sélectionné");
    longer.keyHint.reset();
    button.setSpec(longer);
    secondary.setSpec(longer);
    EXPECT_EQ(button.sizeHint(), PrimaryActionButton(longer).sizeHint());
    EXPECT_EQ(secondary.sizeHint(), SecondaryActionButton(longer).sizeHint());
    // Dropping the hint gives back 28 points (gap 8, cap 20), which the longer title has to
    // outgrow.
    EXPECT_GT(button.sizeHint().width(), before.width());
}

TEST(ActionButtonsTest, ALongTitleWidensThePrimaryButtonInsteadOfTruncating) {
    QWidget row; // offered 120 points: the layout's minimum keeps the whole title
    auto* layout = new QHBoxLayout(&row);
    ActionButtonSpec spec = footer;
    spec.title = QStringLiteral("Installer le modèle de langue maintenant");
    auto* button = new PrimaryActionButton(spec);
    layout->addWidget(button);
    row.resize(120, 60);
    row.show();
    layout->activate();
    // Asks for 120 again now that the layout is active and its minimum width applies.
    row.resize(120, 60);
    const qreal title = QFontMetricsF(CorvaneType::font(13, QFont::DemiBold)).horizontalAdvance(spec.title);
    EXPECT_GT(button->width(), 120);
    // One 28 is the padding, the other the gap and key cap. The cast rounds a fractional title
    // width down.
    EXPECT_GE(button->width(), int(title + 28 + 28));
    EXPECT_EQ(button->width(), button->sizeHint().width());
    EXPECT_EQ(button->height(), 38);
}

// The button at (30, 30) inside a transparent host, so the shadow painted beyond it can be seen.
struct Hosted {
    QWidget host;
    // Owned by the host as its child widget, so it is never deleted here.
    PrimaryActionButton* button;
    explicit Hosted(const ActionButtonSpec& spec, const CorvanePalette& palette) {
        host.resize(260, 120);
        button = new PrimaryActionButton(spec, &host);
        button->setEnvironment(test::stillEnvironment(palette));
        // No layout manages the button, so it must be given its size by hand.
        button->resize(button->sizeHint());
        button->move(30, 30);
    }
};

TEST(ActionButtonsTest, PrimaryShadowShowsBelowWithoutChangingTheSize) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        ActionButtonSpec flat = footer;
        flat.hasShadow = false;
        Hosted with(footer, *palette);
        Hosted without(flat, *palette);
        EXPECT_EQ(with.button->sizeHint(), without.button->sizeHint());
        const QImage shadowed = test::renderWidget(with.host);
        const QImage plain = test::renderWidget(without.host);
        // Five points under the button's bottom edge: 30 + 38 + 5 = 73, well inside the 120-point
        // host.
        const QPointF below(30 + with.button->width() / 2.0, 30 + 38 + 5);
        EXPECT_GT(colourAt(shadowed, below).alpha(), 15) << test::paletteName(*palette);
        // The host is transparent, so without a shadow nothing at all is painted here.
        EXPECT_EQ(colourAt(plain, below).alpha(), 0);
        test::keepRender(shadowed, QStringLiteral("primary-%1").arg(test::paletteName(*palette)));
    }
}

TEST(ActionButtonsTest, GradientRunsDiagonallyWhenDarkAndVerticallyWhenLight) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        ActionButtonSpec spec = footer;
        spec.keyHint.reset();
        spec.title = QString();
        // With no title or hint, the padding alone makes a 120 by 38 button, leaving nothing drawn
        // over the gradient at the sampled points.
        spec.horizontalPadding = 60;
        spec.hasShadow = false;
        PrimaryActionButton button(spec);
        button.setEnvironment(test::stillEnvironment(*palette));
        button.resize(button.sizeHint());
        const QImage image = test::renderWidget(button);
        // Two points at mid-height, each 8 from its edge. A vertical gradient gives them the same
        // colour, a diagonal one does not.
        const QColor left = colourAt(image, {8, 19}), right = colourAt(image, {112, 19});
        const QColor top = colourAt(image, {60, 1}), bottom = colourAt(image, {60, 37});
        EXPECT_EQ(palette->isDark, !near(left, right, 4)) << test::paletteName(*palette);
        EXPECT_FALSE(near(top, bottom, 4));
        const QColor first = toQColor(palette->primaryButtonGradient.first());
        // The first colour sits in the top left corner when dark and along the top edge when
        // light. The samples lie slightly inside the gradient, hence the wide tolerance of 24.
        EXPECT_TRUE(near(palette->isDark ? colourAt(image, {4, 4}) : top, first, 24));
    }
}

TEST(ActionButtonsTest, SecondaryDrawsControlFillBorderAndKeyCap) {
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        ActionButtonSpec spec{
            QStringLiteral("Copier"), QStringLiteral("⌘C"), 38, 12, 13, QFont::Normal, 12, false};
        SecondaryActionButton button(spec);
        button.setEnvironment(test::stillEnvironment(*palette));
        button.resize(button.sizeHint());
        // An opaque black ground lets the translucent palette colours be compared with their
        // values composited over black.
        const QImage image = test::renderWidget(button, 2, Qt::black);
        // Four points in is past the border but still within the padding of 12, clear of the
        // title.
        EXPECT_TRUE(near(colourAt(image, {4, 19}), toQColor(palette->controlFill.composited(RGBA::black))));
        EXPECT_TRUE(
            near(colourAt(image, {button.width() / 2.0, 0.25}),
                 toQColor(palette->controlStroke.over(palette->controlFill).composited(RGBA::black))));
        test::keepRender(image, QStringLiteral("secondary-%1").arg(test::paletteName(*palette)));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name), spec.title);
    }
}

TEST(ActionButtonsTest, IconButtonShapeFillAndLabel) {
    // Neither a corner radius nor a fill is given, which yields a circle in the palette's hover
    // colour.
    const IconButtonSpec close{
        QStringLiteral("xmark"), QStringLiteral("Fermer"), 28, std::nullopt, 11, std::nullopt};
    for (const CorvanePalette* palette : {&CorvanePalette::graphite(), &CorvanePalette::givre()}) {
        IconButton round(close);
        round.setEnvironment(test::stillEnvironment(*palette));
        round.resize(round.sizeHint());
        EXPECT_EQ(round.size(), QSize(28, 28));
        const QImage image = test::renderWidget(round, 2, Qt::black);
        // The circle has radius 14 around (14, 14). This point is about 17 from the centre,
        // outside it, while (14, 1) below is 13 away, inside.
        EXPECT_EQ(colourAt(image, {2, 2}), QColor(Qt::black)) << "a circle leaves the corners empty";
        EXPECT_TRUE(near(colourAt(image, {14, 1}), toQColor(palette->hoverFill.composited(RGBA::black))));
        test::keepRender(image, QStringLiteral("icon-%1").arg(test::paletteName(*palette)));
    }
    IconButtonSpec square = close;
    // Zero is a radius of its own, unlike an unset one: the corners are square and filled to the
    // first pixel.
    square.cornerRadius = 0;
    square.fill = RGBA::hex(0xFF0000);
    IconButton plain(square);
    plain.resize(plain.sizeHint());
    EXPECT_EQ(colourAt(test::renderWidget(plain), {0.25, 0.25}), QColor(Qt::red));

    IconButton button(close);
    // The button shows only an icon, so its label has to serve as both accessible name and
    // tooltip.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name),
              QStringLiteral("Fermer"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Fermer"));
}

TEST(ActionButtonsTest, ClicksAnywhereInTheFrameIncludingTheCorners) {
    IconButton button(
        {QStringLiteral("xmark"), QStringLiteral("Fermer"), 28, std::nullopt, 11, std::nullopt});
    button.resize(28, 28);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    // (1, 1) lies outside the drawn circle, yet the whole 28 by 28 square takes the click.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicked.count(), 1);
}

TEST(ActionButtonsTest, PressFeedbackShrinksAndDimsExceptUnderReduceMotion) {
    for (bool reduce : {false, true}) {
        auto clock = std::make_shared<ManualAnimationClock>(100);
        ThemeEnvironment environment;
        environment.reducesMotion = reduce;
        environment.clock = clock;
        SecondaryActionButton button(footer);
        button.setEnvironment(environment);
        button.resize(button.sizeHint());
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
        // The clock still stands at 100, the moment of the press: normally the fade has only
        // begun, while reduced motion jumps straight to 0.9.
        EXPECT_DOUBLE_EQ(button.pressFeedback().opacity(100), reduce ? 0.9 : 1.0);
        // 0.12 seconds is enough for the change to finish, so the final values can be compared
        // exactly.
        clock->advance(0.12);
        // Reduced motion keeps the dimming but never shrinks the button.
        EXPECT_DOUBLE_EQ(button.pressFeedback().scale(clock->now()), reduce ? 1.0 : 0.96);
        EXPECT_DOUBLE_EQ(button.pressFeedback().opacity(clock->now()), 0.9);
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
        // The release starts from the pressed value and fades back, except under reduced motion,
        // where it is immediate.
        EXPECT_DOUBLE_EQ(button.pressFeedback().opacity(clock->now()), reduce ? 1.0 : 0.9);
        clock->advance(0.12);
        EXPECT_DOUBLE_EQ(button.pressFeedback().opacity(clock->now()), 1.0);
        EXPECT_DOUBLE_EQ(button.pressFeedback().scale(clock->now()), 1.0);
    }
}

TEST(ActionButtonsTest, DisabledButtonsLookTheSame) {
    PrimaryActionButton button(footer);
    button.setEnvironment(test::stillEnvironment(CorvanePalette::givre()));
    button.resize(button.sizeHint());
    // The environment stands still between the two renders, so any differing pixel would come from
    // the enabled state.
    const QImage enabled = test::renderWidget(button);
    button.setEnabled(false);
    EXPECT_EQ(test::renderWidget(button), enabled);
}

} // namespace
} // namespace corvane
