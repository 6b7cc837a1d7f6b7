/*
 * Drives the menu popover and its gauges by hand and checks their texts, timing, key actions and
 * pixels. Time comes from a manual clock inside the theme environment, so a gauge moves on only
 * when a test advances that clock or hands over an environment with a later one. Popover actions
 * end up as names in a list, which lets a test compare what ran and in what order. The two render
 * tests paint off screen at twice the logical size, keep the picture under a name and sample it in
 * device pixels.
 */
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "menubar/GaugeMotion.h"
#include "menubar/GaugeWidgets.h"
#include "menubar/MenuPopoverText.h"
#include "menubar/MenuPopoverView.h"
#include "support/RenderOutput.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The week is the same whatever streak is passed: the first flag is set for indexes 0 to 2 and the
// second for index 3 alone. A test that needs a week matching its streak has to fill it in itself.
ProgressSnapshot snapshot(qint64 streak, qint64 today, qint64 goal, int dueCards) {
    ProgressSnapshot s;
    s.streak.current = streak;
    const char* letters[] = {"L", "M", "M", "J", "V", "S", "D"};
    for (int i = 0; i < 7; ++i)
        s.streak.week.append({i, QString::fromLatin1(letters[i]), i < 3, i == 3});
    s.todayCount = today;
    s.dailyGoal = goal;
    for (int i = 0; i < dueCards; ++i) {
        // A fresh id per card keeps the cards distinct although their texts are identical.
        ReviewCard card;
        card.id = QUuid::createUuid();
        card.sentence = QStringLiteral("She has lived here since 2019.");
        card.answer = QStringLiteral("has lived");
        s.dueCards.append(card);
    }
    return s;
}

// The clock is held by the returned environment alone, so its time stands still. To move on, a
// test passes a second environment with a higher start, as the render test does with 100 and then
// 200.
ThemeEnvironment stillEnvironment(double now = 100) {
    ThemeEnvironment e;
    e.palette = CorvanePalette::givre();
    e.clock = std::make_shared<ManualAnimationClock>(now);
    return e;
}

QImage render(QWidget& widget) {
    // The size has to be settled first, since the image is allocated from it.
    widget.adjustSize();
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    // With a ratio of 2 the widget paints in logical units onto twice as many pixels, so a point
    // (x, y) of the widget is read back at (2x, 2y).
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves pixels that no widget paints transparent
    // instead of filling them with the window colour.
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// Member order matters: the view is built last, from the settings and with callbacks that write to
// the action list, and is destroyed first. The callbacks capture this, so a Popover has to stay
// where it was constructed.
struct Popover {
    std::shared_ptr<InMemorySettingsStore> store = std::make_shared<InMemorySettingsStore>();
    AppSettings settings{store};
    std::vector<QString> actions;
    MenuPopoverView view{settings, MenuActions{
                                       [this] { actions.push_back("startReview"); },
                                       [this] { actions.push_back("installUpdate"); },
                                       [this] { actions.push_back("openProgress"); },
                                       [this] { actions.push_back("openSettings"); },
                                       [this] { actions.push_back("quit"); },
                                   }};
};

} // namespace

TEST(MenuPopoverText, StreakIsSingularOnlyForOneAndTheRingClampsItsFraction) {
    EXPECT_EQ(MenuPopoverText::streakLabel(1), QStringLiteral("jour de série"));
    // Zero takes the plural here, so the singular is tied to exactly 1 and not to "less than 2".
    for (qint64 n : {0, 2, 11})
        EXPECT_EQ(MenuPopoverText::streakLabel(n), QStringLiteral("jours de série")) << n;
    struct Case {
        qint64 today, goal;
        double fraction;
    };
    // 7 of 5 would be 1.4 and is cut to 1. A goal of 0 or below gives 0 whatever the count, which
    // also keeps the division away from zero.
    const Case cases[] = {{3, 5, 0.6}, {7, 5, 1}, {0, 5, 0}, {4, 0, 0}, {2, -1, 0}, {5, 5, 1}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MenuPopoverText::ringFraction(c.today, c.goal), c.fraction)
            << c.today << "/" << c.goal;
    EXPECT_EQ(MenuPopoverText::goalAccessibleName(3, 5), QStringLiteral("3 corrections sur 5 aujourd'hui"));
    EXPECT_EQ(MenuPopoverText::updateVersion("1.4.2"), QStringLiteral("Corvane 1.4.2"));
    EXPECT_EQ(MenuPopoverText::installUpdate(), QStringLiteral("Installer\u2026"));
}

TEST(MenuPopoverText, LanguagesLeaveOutTheNativeOneAndRowsActOnCtrl) {
    // Removing the native language keeps the others in one fixed order: French, English, Spanish,
    // German, Italian. The comparison covers that order as well as the content.
    EXPECT_EQ(MenuPopoverText::targetChoices(Language::french),
              (std::vector{Language::english, Language::spanish, Language::german, Language::italian}));
    EXPECT_EQ(MenuPopoverText::targetChoices(Language::german),
              (std::vector{Language::french, Language::english, Language::spanish, Language::italian}));
    const auto& rows = MenuPopoverText::commandRows();
    // An assertion and not an expectation, because the lines below index up to rows[2].
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].title, QStringLiteral("Progression"));
    EXPECT_EQ(rows[1].title, QStringLiteral("Réglages\u2026"));
    EXPECT_EQ(rows[2].title, QStringLiteral("Quitter Corvane"));
    EXPECT_EQ(rows[1].shortcutLabel, QStringLiteral("Ctrl+,"));
    // The label shown and the keys acted on are separate fields, so both are checked to keep them
    // in step.
    EXPECT_EQ(rows[1].keys, QKeySequence(QStringLiteral("Ctrl+,")));
    EXPECT_TRUE(rows[2].isMuted);
    EXPECT_FALSE(rows[0].isMuted);
}

TEST(GaugeMotion, GaugesReachTheirValueAfterDelayPlusDurationAndTheFlameSways) {
    AnimatedValue ring;
    // The second argument is the start time, and value() takes a time on that same scale. At 0.2
    // the ring is still in its delay and exactly 0, at 0.8 it is past half of its 0.6, and by 1.4
    // it has arrived.
    ring.animateTo(0.6, 0, GaugeMotion::ring());
    EXPECT_EQ(ring.value(0.2), 0);
    EXPECT_GT(ring.value(0.8), 0.3);
    EXPECT_DOUBLE_EQ(ring.value(1.4), 0.6);
    AnimatedValue bar;
    bar.animateTo(0.6, 0, GaugeMotion::bar());
    EXPECT_EQ(bar.value(0.3), 0);
    EXPECT_DOUBLE_EQ(bar.value(1.4), 0.6);

    // One sway takes 1.6 s: upright at 0, full lean at 0.8, upright again at 1.6. That last value
    // is compared with a tolerance because the curve may leave a rounding remainder. The flag in
    // the last check holds the lean at 0 even at the moment of the peak.
    EXPECT_EQ(GaugeMotion::flameLean(0, false), 0);
    EXPECT_DOUBLE_EQ(GaugeMotion::flameLean(0.8, false), 1);
    EXPECT_NEAR(GaugeMotion::flameLean(1.6, false), 0, 1e-12);
    EXPECT_DOUBLE_EQ(GaugeMotion::flameLean(0.4, false), 0.5); // ease-in-out is symmetric
    EXPECT_EQ(GaugeMotion::flameLean(0.8, true), 0);
}

TEST(ProgressRing, GrowsFromEmptyOnShowGlidesFromWhereItIsAndJumpsUnderReducedMotion) {
    auto clock = std::make_shared<ManualAnimationClock>(10);
    ThemeEnvironment e;
    e.palette = CorvanePalette::givre();
    e.clock = clock;
    ProgressRing ring(5, e.palette.success);
    ring.setEnvironment(e);
    ring.resize(40, 40);
    // Set before show(), yet the ring still starts at 0 once shown: the growth is counted from the
    // showing and not from this call.
    ring.setFraction(0.6);
    ring.show();
    EXPECT_EQ(ring.drawnFraction(), 0);
    clock->advance(1.4);
    EXPECT_DOUBLE_EQ(ring.drawnFraction(), 0.6);
    ring.setFraction(1.0);
    clock->advance(0.1); // still in the delay: from where it is
    EXPECT_DOUBLE_EQ(ring.drawnFraction(), 0.6);
    // 0.1 and 1.3 make the same 1.4 s that the first growth was given, counted from the second
    // setFraction().
    clock->advance(1.3);
    EXPECT_DOUBLE_EQ(ring.drawnFraction(), 1.0);

    e.reducesMotion = true;
    ProgressRing still(5, e.palette.success);
    still.setEnvironment(e);
    still.setFraction(0.6);
    still.show();
    // The clock has not been advanced since show(), so the value can only have been taken over
    // without any growth.
    EXPECT_DOUBLE_EQ(still.drawnFraction(), 0.6);
}

TEST(MenuPopoverView, ShowsTheStartButtonOnlyWithDueCardsAndTheUpdateBannerOnlyWithAReminder) {
    Popover p;
    p.view.setEnvironment(stillEnvironment());
    p.view.setSnapshot(snapshot(1, 3, 5, 0));
    EXPECT_FALSE(p.view.showsStartButton());
    EXPECT_FALSE(p.view.showsUpdateBanner());
    EXPECT_EQ(p.view.streakText(), QStringLiteral("1 jour de série"));
    EXPECT_EQ(p.view.goalAccessibleName(), QStringLiteral("3 corrections sur 5 aujourd'hui"));
    // Height with neither button nor banner, kept as the baseline for the comparison below.
    const int plainHeight = p.view.sizeHint().height();
    p.view.setSnapshot(snapshot(4, 7, 5, 2));
    p.view.setUpdateReminder(QStringLiteral("1.4.2"));
    EXPECT_TRUE(p.view.showsStartButton());
    EXPECT_TRUE(p.view.showsUpdateBanner());
    EXPECT_DOUBLE_EQ(p.view.ringFraction(), 1.0);
    EXPECT_GT(p.view.sizeHint().height(), plainHeight);
    p.view.adjustSize();
    EXPECT_EQ(p.view.width(), 340);
}

TEST(MenuPopoverView, CtrlKeysRunTheirActions) {
    Popover p;
    p.view.show();
    QApplication::setActiveWindow(&p.view);
    // Activation arrives through the event loop, so the test waits for it before sending keys.
    // Without an active window the clicks might not reach their shortcuts.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.view));
    QTest::keyClick(&p.view, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(&p.view, Qt::Key_Comma, Qt::ControlModifier);
    QTest::keyClick(&p.view, Qt::Key_Q, Qt::ControlModifier);
    // Comparing the whole list also shows that no key ran a second action.
    EXPECT_EQ(p.actions, (std::vector<QString>{"openProgress", "openSettings", "quit"}));
}

TEST(MenuPopoverView, Renders) {
    struct Case {
        const char* name;
        ProgressSnapshot snapshot;
        std::optional<QString> update;
    };
    const Case cases[] = {
        {"popover-no-cards", snapshot(1, 3, 5, 0), std::nullopt},
        {"popover-cards-and-update", snapshot(12, 7, 5, 3), QStringLiteral("1.4.2")},
        {"popover-goal-zero", snapshot(0, 2, 0, 1), std::nullopt},
    };
    for (const Case& c : cases) {
        Popover p;
        // Long after the entrance: gauges at their value, flame mid-sway.
        p.view.setEnvironment(stillEnvironment());
        p.view.setSnapshot(c.snapshot);
        p.view.setUpdateReminder(c.update);
        p.view.show();
        // The view was shown at 100 and now reads 200, which puts a hundred seconds behind the
        // entrance.
        auto env = stillEnvironment(200);
        env.usesStaticBackdrop = true; // entrances finished, flame still
        p.view.setEnvironment(env);
        for (auto* ring : p.view.findChildren<ProgressRing*>()) {
            // Starts from the ring's own environment so that the palette and clock it already has
            // are carried over and only the motion flag differs.
            auto later = ring->environment();
            later.reducesMotion = true; // drawn at the value, as after the growth
            ring->setEnvironment(later);
        }
        const QImage image = render(p.view);
        test::keepRender(image, QString::fromLatin1(c.name));
        EXPECT_EQ(image.width(), 680);
        // The surface is opaque light glass at its centre-left.
        const QColor inside = image.pixelColor(8, image.height() / 2);
        // The sample at x = 8 is in device pixels, so it lies 4 logical pixels inside the left
        // edge.
        EXPECT_GT(inside.lightnessF(), 0.8) << c.name;
    }
}

TEST(Gauges, Renders) {
    ThemeEnvironment e = stillEnvironment();
    // These gauges are never shown and their clock stands still. Reduced motion makes them draw
    // their fraction directly, with no growth to wait for.
    e.reducesMotion = true;
    QImage sheet(QSize(360, 80) * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(toQColor(CorvanePalette::givre().referenceBackdrop()));
    int x = 10;
    // The rings land at x = 10, 60 and 110, each 40 wide with a gap of 10. The pixel checks at the
    // end rely on the 0.6 ring being the one at 60.
    for (double fraction : {0.0, 0.6, 1.0}) {
        ProgressRing ring(5, e.palette.success);
        ring.setEnvironment(e);
        ring.resize(40, 40);
        ring.setFraction(fraction);
        ring.render(&sheet, QPoint(x, 10), QRegion(), QWidget::DrawChildren);
        x += 50;
    }
    ProgressBar bar(e.palette.primaryButtonGradient, 8);
    bar.setEnvironment(e);
    bar.resize(160, 8);
    bar.setFraction(0.6);
    bar.render(&sheet, QPoint(170, 26), QRegion(), QWidget::DrawChildren);
    FlameIcon flame(18);
    flame.setEnvironment(e);
    flame.resize(flame.sizeHint());
    flame.render(&sheet, QPoint(10, 55), QRegion(), QWidget::DrawChildren);
    test::keepRender(sheet, QStringLiteral("gauges"));

    // The ring at 0.6: the arc's colour at 12 o'clock, the track's at 9 o'clock (past 0.6 of a turn).
    const QColor top = sheet.pixelColor((60 + 20) * 2, (10 + 2) * 2 + 1);
    // The arc runs clockwise from the top, so 9 o'clock is at 0.75 of a turn and stays uncovered
    // at 0.6. The two samples are device pixels (160, 25) and (125, 60), each about 2 logical
    // pixels inside the ring's box.
    const QColor left = sheet.pixelColor((60 + 2) * 2 + 1, (10 + 20) * 2);
    EXPECT_GT(top.greenF(), top.redF()) << "arc in the success colour";
    EXPECT_NE(top, left);
}
