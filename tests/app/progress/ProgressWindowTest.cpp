/*
 * Drives the progress window and its cards as real widgets, and checks their state, layout,
 * accessibility and the pixels of an offscreen picture. Where data is needed, an in-memory store
 * feeds a model or a review session, and that feeds the view. Answers go in through the view and
 * take effect asynchronously, so the event loop has to run before a result is read. Animations
 * follow a manual clock: a test acts, reads the starting look, advances the clock and reads again.
 */
#include "design/CorvaneWindowPalette.h"
#include "designsystem/GlassSurface.h"
#include "designsystem/PopIn.h"
#include "kit/learning/BadgeCatalog.h"
#include "kit/learning/InMemoryLearningStore.h"
#include "kit/learning/LearningFixtures.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "kit/support/RunTask.h"
#include "menubar/GaugeWidgets.h"
#include "progress/ActivityCard.h"
#include "progress/BadgesCard.h"
#include "progress/ClozeSentence.h"
#include "progress/MistakesCard.h"
#include "progress/ProgressText.h"
#include "progress/ProgressTile.h"
#include "progress/ProgressWindowView.h"
#include "progress/ReviewCardView.h"
#include "snapshot/SnapshotFixtures.h"
#include "support/RenderOutput.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::test;
using namespace Qt::StringLiterals;

namespace {

// Read once at start-up, so that stored dates and the clocks given to the services agree exactly.
// A clock read at each call would drift away from the records while a test runs.
const QDateTime now = QDateTime::currentDateTimeUtc();

// The order of the members matters: model is built from store, calendar and settings, and members
// are initialised in the order of their declaration, so it has to stay last. It is handed the
// address of settings, which therefore has to live as long as the model.
struct Progress {
    std::shared_ptr<InMemoryLearningStore> store = std::make_shared<InMemoryLearningStore>();
    // UTC puts the borders between days at the same moments on every machine, in step with now,
    // which is UTC too.
    Calendar calendar{QTimeZone::utc()};
    AppSettings settings{std::make_shared<InMemorySettingsStore>()};
    // Both services get the same store, so what the recorder writes is there for the next load.
    ProgressModel model{ProgressService(store, calendar, [] { return now; }),
                        LearningRecorder(store, calendar, [] { return now; }), &settings, true};

    // A few months of uneven use, repeated mistakes and two cards due.
    void fill() {
        settings.setLearnedLanguages({{Language::french, CEFRLevel::b1}});
        const MistakeCategory categories[] = {MistakeCategory::agreement, MistakeCategory::tense,
                                              MistakeCategory::conjugation};
        // The number of completions, (day * 7) % 9, is uneven but repeatable: 0 for day 0, 7 for
        // day 1, 5 for day 2, and 0 again for every ninth day. Today therefore starts empty, the
        // activity has gaps, and the whole run saves 480 completions.
        for (int day = 0; day < 120; ++day)
            for (int n = 0; n < (day * 7) % 9; ++n) {
                // Completions of one day lie a minute apart, going back from the current time of
                // day. As n is at most 7, they span 7 minutes, so just after midnight UTC some of
                // them fall on the day before.
                const QDateTime at = now.addDays(-day).addSecs(-60 * n);
                CompletionRecord c =
                    completion(at, n % 4 == 0 ? WritingMode::translate : WritingMode::correct);
                // Scores run from 60 to 94 and start over: day 30 with n = 6 gives 36 % 35 = 1,
                // hence 61.
                c.scoreBefore = 60 + (day + n) % 35;
                QList<MistakeRecord> mistakes;
                // Mistakes belong to the last 30 days and to every other completion, tied to it by
                // c.id. The category rotates with day + n: on day 1, n = 0, 2, 4, 6 gives tense,
                // agreement, conjugation, tense, so each category comes back often enough to count
                // as repeated.
                if (day < 30 && n % 2 == 0)
                    mistakes.append(mistake(at, categories[(day + n) % 3], Language::french, c.id));
                runTask(store->save(c, mistakes, {}));
            }
        // Both dates lie before now, which makes the cards due. The first keeps the fixture's
        // default answer, allée; the second expects venue.
        runTask(store->append({}, {card(now.addDays(-3)), card(now.addDays(-2), u"venue"_s)}));
    }
};

// Paints a widget at two pixels per point, so half points can be sampled. With DrawChildren alone
// the widget's own window background is left out, and places where nothing is painted stay
// transparent.
QImage render(QWidget& widget) {
    // Several widgets pictured here are never shown, so the polish and the layout that normally
    // come with showing are asked for first.
    widget.ensurePolished();
    if (widget.layout())
        widget.layout()->activate();
    // The size is in pixels, 1880 by 1400 for the 940 by 700 window. The ratio set next makes the
    // painter work in points; without it the drawing would cover just the top left quarter.
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage holds undefined pixels, so it has to be cleared before anything translucent is
    // painted on it.
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// Looks for a part of the text in the labels below root. Hidden labels count too, so a match
// proves that the text is there, not that it can be seen.
bool showsText(const QWidget& root, const QString& text) {
    const auto labels = root.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [&](const QLabel* l) { return l->text().contains(text); });
}

// A live environment (motion, no still picture) on a clock the test moves.
ThemeEnvironment liveEnvironment(const std::shared_ptr<ManualAnimationClock>& clock) {
    ThemeEnvironment live;
    // The clock is shared, not copied: when the test advances its own pointer, the view sees the
    // new time.
    live.clock = clock;
    return live;
}

// Takes a point in widget coordinates and scales it to pixels: (10, 20) in a picture of ratio 2
// reads pixel (20, 40). The point has to lie inside the picture.
QColor colourAt(const QImage& image, QPointF point) {
    return QColor::fromRgba(image.pixel((point * image.devicePixelRatio()).toPoint()));
}

} // namespace

// Runs once with data and once with an empty store, where the fallback texts have to appear. The
// load is made by hand beforehand, and its serial must be the same after the environment is set,
// events are handled and the window is painted.
TEST(ProgressWindowView, RendersTheSnapshotItIsGivenWithoutLoading) {
    for (const bool withData : {true, false}) {
        Progress p;
        if (withData)
            p.fill();
        runTask(p.model.load());
        const qint64 serial = p.model.loadSerial();
        ProgressWindowView view(p.model);
        ThemeEnvironment still;
        // A still backdrop makes the picture independent of time, so a pixel can be compared with
        // a computed colour.
        still.usesStaticBackdrop = true;
        view.setEnvironment(still);
        QCoreApplication::processEvents();
        test::keepRender(render(view), withData ? u"progress-window"_s : u"progress-window-empty"_s);
        EXPECT_EQ(p.model.loadSerial(), serial); // rendering never loads
        EXPECT_EQ(view.size(), QSize(940, 700));
        EXPECT_TRUE(showsText(view, u"Progression"_s));
        // The tiles are light glass: white at 0.62 over the window's backdrop, each read as one element.
        const auto tiles = view.findChildren<GlassCard*>();
        // An assertion that ends the test, since tiles.front() below needs a tile to exist.
        ASSERT_EQ(tiles.size(), 4 + 3);
        const QImage image = render(view);
        const RGBA backdrop = CorvaneWindowPalette::windowFill.composited(RGBA::hex(0xEEF1FB));
        // Worked through for one channel: over a backdrop value of 238, white at 0.62 gives 0.62 *
        // 255 + 0.38 * 238, about 248.5.
        const QColor expected = toQColor(RGBA::white.opacity(0.62).composited(backdrop));
        // cardRect() is in the tile's own coordinates, so it is moved by the tile's place in the
        // window before the window's picture is sampled. The first tile found has to be the level
        // card, as its accessible name confirms further down.
        const QRectF levelCard = tiles.front()->cardRect().translated(tiles.front()->mapTo(&view, QPoint()));
        const QColor actual = colourAt(image, levelCard.bottomRight() - QPointF(6, 6));
        EXPECT_NEAR(actual.red(), expected.red(), 4); // a still picture draws the flat glass base under it
        EXPECT_NEAR(actual.green(), expected.green(), 4);
        EXPECT_NEAR(actual.blue(), expected.blue(), 4);
        QAccessibleInterface* level = QAccessible::queryAccessibleInterface(tiles.front());
        EXPECT_TRUE(level->text(QAccessible::Name).startsWith(u"Niveau, "_s))
            << level->text(QAccessible::Name).toStdString();
        EXPECT_EQ(level->childCount(), 0);
        if (!withData) {
            EXPECT_TRUE(showsText(view, u"Rien à signaler pour l'instant."_s));
            EXPECT_TRUE(showsText(view, u"Corrige une phrase pour commencer"_s));
            EXPECT_TRUE(showsText(view, u"Rien à réviser aujourd'hui"_s));
        }
    }
}

TEST(ReviewCardView, AnswersShakeOnWrongAndReportOnlyFirstAnswers) {
    Progress p;
    // The session is shared by the test and the view, so the test can call next() and retry() on
    // it directly and the view has to follow.
    auto session = std::make_shared<ReviewSessionModel>(
        QList<ReviewCard>{card(now.addDays(-3)), card(now.addDays(-2), u"venue"_s)},
        LearningRecorder(p.store, p.calendar, [] { return now; }));
    // Counts the reports made by the view, and is declared before it because the callback holds a
    // reference. Expected course: a wrong allé makes 1, allée after it adds nothing, a wrong allé
    // on the second card makes 2, and venue after the retry makes 3. The shakes end at 2, one for
    // each wrong pick.
    int answered = 0;
    ReviewCardView view(session, [&]() -> QCoro::Task<> {
        ++answered;
        co_return;
    });
    auto clock = std::make_shared<ManualAnimationClock>(100); // renders at the start of each shake
    view.setEnvironment(liveEnvironment(clock));
    view.resize(388 + 42, 330 + 42);
    const auto keep = [&](const QString& name) {
        QCoreApplication::processEvents();
        test::keepRender(render(view), u"review-card-"_s + name);
    };
    keep(u"to-answer"_s);
    view.answer(u"allé"_s); // wrong
    // The report may arrive only once the event loop runs. The result of the wait is not looked at
    // here, as a timeout shows up in the expectations that follow.
    QTest::qWaitFor([&] { return answered == 1; });
    EXPECT_EQ(view.shakes(), 1);
    EXPECT_EQ(answered, 1);
    keep(u"wrong"_s);
    view.answer(u"allée"_s); // a second pick while the wrong answer shows: no report
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // report time to arrive.
    QTest::qWait(50);
    EXPECT_EQ(answered, 1);
    keep(u"right"_s);
    session->next();
    view.answer(u"allé"_s);
    QTest::qWaitFor([&] { return answered == 2; });
    session->retry(); // the first answer after a retry is reported again
    view.answer(u"venue"_s);
    QTest::qWaitFor([&] { return answered == 3; });
    EXPECT_EQ(answered, 3);
    session->next();
    keep(u"finished"_s);
    EXPECT_EQ(view.shakes(), 2);
}

// The feedback row comes in: faded and 6 pt low when the answer arrives, in place 0.35 s later; the right
// answer's row replacing the wrong one's comes in again; under reduce motion it is in place at once.
TEST(ReviewCardView, TheFeedbackRowFadesAndRisesIn) {
    // Both motion settings go through the same steps; the expected looks, arriving and leaving(),
    // are what differs.
    for (const bool reduces : {false, true}) {
        SCOPED_TRACE(reduces ? "reduced motion" : "motion");
        Progress p;
        auto session =
            std::make_shared<ReviewSessionModel>(QList<ReviewCard>{card(now.addDays(-3))},
                                                 LearningRecorder(p.store, p.calendar, [] { return now; }));
        int answered = 0;
        ReviewCardView view(session, [&]() -> QCoro::Task<> {
            ++answered;
            co_return;
        });
        auto clock = std::make_shared<ManualAnimationClock>(10);
        ThemeEnvironment environment = liveEnvironment(clock);
        environment.reducesMotion = reduces;
        view.setEnvironment(environment);
        view.resize(388 + 42, 430 + 42);
        // A default RowLook is the row at rest. Under reduced motion the arriving look equals it,
        // so the same expectations then prove that nothing moves.
        const ProgressMotion::RowLook arriving =
            reduces ? ProgressMotion::RowLook{} : ProgressMotion::RowLook{0, 6};
        // Before an answer there is nothing to bring in, so the look is already the one at rest.
        EXPECT_EQ(view.feedbackLook(clock->now()), ProgressMotion::RowLook{});

        view.answer(u"allé"_s); // wrong
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered == 1; }));
        EXPECT_EQ(view.feedbackLook(clock->now()), arriving);
        QCoreApplication::processEvents();
        render(view); // laid out
        const QLabel* almost = nullptr;
        // The card also holds labels that are hidden in this state, so visibility is checked along
        // with the text. isVisibleTo() is needed because the view is never shown, and isVisible()
        // would be false for its children as well.
        for (const QLabel* label : view.findChildren<QLabel*>())
            if (label->isVisibleTo(&view) && label->text().contains(u"Presque."_s))
                almost = label;
        ASSERT_TRUE(almost);
        // One fixed point inside the label is read twice, as the row arrives and once it has
        // settled, so the two colours can be compared.
        const QPointF inRow = QPointF(almost->mapTo(&view, QPoint(2, almost->height() / 2)));
        const QColor before = colourAt(render(view), inRow);
        clock->advance(ProgressMotion::feedbackRowDuration / 2);
        const ProgressMotion::RowLook halfway = view.feedbackLook(clock->now());
        if (!reduces)
            test::keepRender(render(view), u"review-card-row-coming"_s);
        // A linear movement would stand at exactly 0.5 opacity and 3 pt at half time. The bounds
        // therefore tell an easing-out curve from a linear one, and also from a row that has
        // already arrived.
        if (!reduces) {
            EXPECT_GT(halfway.opacity, 0.5) << "easing out: most of the way at half the time";
            EXPECT_LT(halfway.opacity, 1);
            EXPECT_GT(halfway.offsetY, 0);
            EXPECT_LT(halfway.offsetY, 3);
        }
        // The two halves add up to the full duration, after which the look must equal the resting
        // one exactly, with no remainder of the curve.
        clock->advance(ProgressMotion::feedbackRowDuration / 2);
        EXPECT_EQ(view.feedbackLook(clock->now()), ProgressMotion::RowLook{});
        const QColor settled = colourAt(render(view), inRow);
        if (!reduces)
            EXPECT_NE(before.rgba(), settled.rgba()) << "the row is drawn faded as it arrives";

        view.answer(u"allée"_s); // right, while the wrong answer shows
        // A second pick is not reported, so answered stays at 1 and cannot be waited for. The
        // session's own state tells when the right answer is in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return session->isRight(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(view.feedbackLook(clock->now()), arriving) << "the right answer's row comes in too";
        // No value means that no row is leaving at all, which is the case from the start under
        // reduced motion. With motion, the old row begins to leave from its resting look.
        const auto leaving = [&]() -> std::optional<ProgressMotion::RowLook> {
            if (reduces)
                return std::nullopt;
            return ProgressMotion::RowLook{};
        };
        EXPECT_EQ(view.leavingLook(clock->now()), leaving()) << "as the wrong answer's row goes";
        clock->advance(ProgressMotion::feedbackRowDuration);
        EXPECT_EQ(view.feedbackLook(clock->now()), ProgressMotion::RowLook{});
        EXPECT_EQ(view.leavingLook(clock->now()), std::nullopt);

        session->next(); // the last card: the closing message takes the row's place, and the row goes
        QCoreApplication::processEvents();
        EXPECT_EQ(view.leavingLook(clock->now()), leaving());
        clock->advance(ProgressMotion::feedbackRowDuration / 2);
        // This mirrors the arrival: past the halfway marks of 0.5 and 3 pt at half time. The else
        // branch is right under reduced motion; with motion it is reached only if the leaving row
        // vanished too early, and then it fails.
        if (const auto half = view.leavingLook(clock->now()); !reduces && half) {
            EXPECT_LT(half->opacity, 0.5) << "easing out: mostly gone at half the time";
            EXPECT_GT(half->offsetY, 3) << "sinking";
        } else {
            EXPECT_TRUE(reduces) << "a leaving row halfway";
        }
        if (!reduces)
            test::keepRender(render(view), u"review-card-row-leaving"_s);
        clock->advance(ProgressMotion::feedbackRowDuration / 2);
        EXPECT_EQ(view.leavingLook(clock->now()), std::nullopt);
    }
}

// The window's parts are made once: the entrance plays when it is first shown, and a reload after an
// answer updates the same tiles, heat map and review card (whose shake count stays) without replaying it.
TEST(ProgressWindowView, EntrancePlaysOnceAndAReloadUpdatesInPlace) {
    Progress p;
    p.fill();
    auto clock = std::make_shared<ManualAnimationClock>(1000);
    ProgressWindowView view(p.model);
    view.setEnvironment(liveEnvironment(clock));
    // These pointers are kept from before the first load. Comparing them after the reload shows
    // whether the same widgets were updated or new ones were made.
    const auto tiles = view.findChildren<GlassCard*>();
    auto* review = view.findChild<ReviewCardView*>();
    auto* heat = view.findChild<HeatGrid*>();
    ASSERT_TRUE(review && heat);
    // The entrance effect is already in place before the window is shown, so the first frame can
    // start from it.
    for (GlassCard* tile : tiles)
        EXPECT_TRUE(qobject_cast<PopInEffect*>(tile->graphicsEffect()));

    view.show(); // loads
    // Loading is asynchronous, and filled heat map cells are the sign that its data has reached
    // the view.
    QTest::qWaitFor([&] { return !heat->cells().isEmpty(); });
    ASSERT_FALSE(heat->cells().isEmpty());
    clock->advance(0.25);
    test::keepRender(render(view), u"progress-window-entrance"_s);
    // Ten seconds is far past the entrance. The effects are taken off once it is over, which needs
    // the event loop, so the test waits until no tile carries one.
    clock->advance(10);
    view.repaint();
    QTest::qWaitFor([&] {
        return std::none_of(tiles.begin(), tiles.end(), [](GlassCard* t) { return t->graphicsEffect(); });
    });

    const qint64 serial = p.model.loadSerial();
    // allé is wrong for both cards of fill(), so the shake comes whichever card is first.
    review->answer(u"allé"_s); // wrong: shakes, then the window reloads
    QTest::qWaitFor([&] { return p.model.loadSerial() > serial; });
    // The serial can rise before the widgets have taken over the new data, so they get a moment to
    // do so before they are compared.
    QTest::qWait(20);
    EXPECT_GT(p.model.loadSerial(), serial);
    EXPECT_EQ(view.findChildren<GlassCard*>(), tiles);
    EXPECT_EQ(view.findChild<ReviewCardView*>(), review);
    EXPECT_EQ(view.findChild<HeatGrid*>(), heat);
    EXPECT_EQ(review->shakes(), 1);
    for (GlassCard* tile : tiles)
        EXPECT_FALSE(tile->graphicsEffect()) << "no second entrance";
    // The heat map keeps its days whole: a reload that keeps them does not grow them in again.
    const auto cells = heat->cells();
    // Some days have no activity, so the first day with a count is looked up. Its index in cells
    // is also the index that cellRect() expects.
    const auto busy = std::find_if(cells.begin(), cells.end(), [](const HeatCell& c) { return c.count > 0; });
    ASSERT_NE(busy, cells.end());
    // The clock has not moved since the answer. A growth started by the reload would still be at
    // its beginning in this picture and would give another colour.
    const QImage days = render(*heat);
    const QRectF day = heat->cellRect(busy - cells.begin());
    EXPECT_EQ(colourAt(days, day.center()), toQColor(*ProgressText::heatColour(*busy)));
    // The shake: two swings of 5 pt in 0.4 s, then at rest.
    const double t0 = clock->now();
    // As the clock stands still, t0 is also the moment the shake began. 0.03 s lies within the
    // first swing of 0.2 s, and the absolute value leaves open to which side it goes.
    EXPECT_GT(std::abs(review->shakeOffset(t0 + 0.03)), 1);
    EXPECT_NEAR(review->shakeOffset(t0 + 0.4), 0, 1e-9);
}

TEST(MistakesCard, AKeptRowGlidesFromItsFractionInsteadOfGrowingAgain) {
    auto clock = std::make_shared<ManualAnimationClock>(50);
    MistakesCard card;
    card.setEnvironment(liveEnvironment(clock));
    card.resize(496, 300);
    // The shares are relative to the most frequent mistake: 8 occurrences give 1.0, and 4 give
    // 0.5.
    const MistakeInsight agreement{MistakeCategory::agreement, 8, 1.0, MistakeInsight::New{},
                                   u"Les fleurs est belles."_s};
    const MistakeInsight tense{MistakeCategory::tense, 4, 0.5, MistakeInsight::Stable{}, QString()};
    card.setInsights({agreement, tense});
    card.show();
    clock->advance(5); // grown
    const auto bars = card.findChildren<ProgressBar*>();
    ASSERT_EQ(bars.size(), 2);
    // The bars are found in the order of the insights, so index 1 is the tense row.
    EXPECT_NEAR(bars[1]->drawnFraction(), 0.5, 1e-6);

    // The category and the place in the list stay the same and the share alone changes, so the row
    // can be kept.
    MistakeInsight tenseLater = tense;
    tenseLater.share = 0.75;
    card.setInsights({agreement, tenseLater});
    QCoreApplication::processEvents();
    const auto after = card.findChildren<ProgressBar*>();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after, bars);
    // The clock has not moved since the new share was set, so the bar still shows its old
    // fraction. A bar made anew would start from zero here.
    EXPECT_NEAR(after[1]->drawnFraction(), 0.5, 1e-6) << "glides from where it was, not from empty";
    clock->advance(5);
    EXPECT_NEAR(after[1]->drawnFraction(), 0.75, 1e-6);
    // A row that goes is removed; the empty text comes back with no rows.
    card.setInsights({});
    // Rows removed with deleteLater() are not freed by an ordinary processEvents() call here, so
    // their deferred deletions are sent explicitly before the bars are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(card.findChildren<ProgressBar*>().isEmpty());
}

TEST(ClozeSentence, GapIsDashedWhileEmptyAndSolidWithTheAnswer) {
    Progress p;
    ReviewSessionModel session({card(now.addDays(-3))},
                               LearningRecorder(p.store, p.calendar, [] { return now; }));
    // The underlined run of the composed sentence: its text and format.
    const auto gap = [&] {
        QTextDocument document;
        ClozeSentence::compose(document, session);
        // Goes through the fragments of the first block, a fragment being a run of text with one
        // format. The first underlined one is the gap; if there is none, an empty pair comes back
        // and the expectations fail.
        for (auto it = document.begin().begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().underlineStyle() != QTextCharFormat::NoUnderline)
                return std::pair(it.fragment().text(), it.fragment().charFormat());
        return std::pair(QString(), QTextCharFormat());
    };
    const auto [empty, emptyFormat] = gap();
    // Non-breaking spaces give the empty gap a width and keep it in one piece, where a line could
    // break at ordinary spaces.
    EXPECT_EQ(empty, QString(22, QChar(0x00A0)));
    EXPECT_EQ(emptyFormat.underlineStyle(), QTextCharFormat::DashUnderline);
    EXPECT_EQ(emptyFormat.underlineColor(), toQColor(CorvaneWindowPalette::clozeUnderline));
    EXPECT_EQ(emptyFormat.foreground().color(), toQColor(CorvaneWindowPalette::clozeText));
    runTask(session.pick(u"allée"_s));
    const auto [answered, answeredFormat] = gap();
    EXPECT_EQ(answered, u"allée"_s);
    EXPECT_EQ(answeredFormat.underlineStyle(), QTextCharFormat::SingleUnderline);
}

// The daily review of the snapshot data (three options, a sentence on two lines) fits the 940 × 700
// window before an answer, after a right one and after a wrong one: the card gets the height it needs,
// its options never overlap, the feedback shows whole, and the badges card takes what is left below it.
TEST(ProgressWindowView, TheReviewCardFitsTheWindowInEveryState) {
    // A fixed date keeps the sentence, the options and so the line breaks the same on every run.
    std::unique_ptr<SnapshotFixtures> fixtures =
        runTask(SnapshotFixtures::make(QDateTime(QDate(2026, 3, 10), QTime(15, 0), Qt::UTC)));
    fixtures->progress->startReview();
    const std::shared_ptr<ReviewSessionModel> session = fixtures->progress->currentReview();
    ASSERT_NE(session->current(), nullptr);
    // A copy, because the session is retried and answered below while the options and the answer
    // are still needed.
    const ReviewCard card = *session->current();
    ASSERT_GE(card.options.size(), 3);
    QString wrong;
    // Keeps the last option that is not the answer.
    for (const QString& option : card.options)
        if (option != card.answer)
            wrong = option;

    // The view is new in each round but the session is shared, so retry() clears the pick of the
    // round before. Without it the right round would open with the wrong answer still showing.
    for (const char* state : {"before", "wrong", "right"}) {
        session->retry();
        ProgressWindowView view(*fixtures->progress);
        ThemeEnvironment still;
        still.usesStaticBackdrop = true;
        view.setEnvironment(still);
        auto* review = view.findChild<ReviewCardView*>();
        ASSERT_NE(review, nullptr);
        if (QLatin1String(state) != "before") {
            review->answer(QLatin1String(state) == "right" ? card.answer : wrong);
            // The window supplies its own callback here, so the pick recorded in the session is
            // what the test can wait for.
            ASSERT_TRUE(QTest::qWaitFor([&] { return session->picked().has_value(); }));
        }
        QCoreApplication::processEvents();
        const QImage image = render(view);
        test::keepRender(image, u"progress-review-"_s + QLatin1String(state));
        EXPECT_EQ(view.size(), QSize(940, 700));

        // The widget is larger than the visible card by room() on its sides. Taking that off makes
        // the checks demand that the content stays within the card itself.
        const QRect cardRect =
            QRect(review->mapTo(&view, QPoint()), review->size()).marginsRemoved(ProgressTile::room());
        const auto inCard = [&](QWidget* w) {
            return cardRect.contains(QRect(w->mapTo(&view, QPoint()), w->size()));
        };
        QList<QRect> options;
        // Every visible button has to lie inside the card, but those whose text is an option are
        // also measured and collected for the spacing check.
        for (QAbstractButton* button : review->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(&view))
                continue;
            EXPECT_TRUE(inCard(button)) << state << ": " << button->text().toStdString();
            if (!card.options.contains(button->text()))
                continue;
            EXPECT_GE(button->height(), 38) << state << ": " << button->text().toStdString();
            options.append(QRect(button->mapTo(&view, QPoint()), button->size()));
        }
        ASSERT_EQ(options.size(), card.options.size()) << state;
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge.
        // An option at 100 with height 38 has its bottom at 137, and the next may start at 144 or
        // lower. This relies on the buttons being found from top to bottom.
        for (qsizetype i = 1; i < options.size(); ++i)
            EXPECT_GE(options[i].top(), options[i - 1].bottom() + 1 + 6) << state << ": options 6 pt apart";
        for (QLabel* label : review->findChildren<QLabel*>()) {
            if (!label->isVisibleTo(&view))
                continue;
            EXPECT_TRUE(inCard(label)) << state << ": " << label->text().toStdString();
            // A wrapping label can be squeezed below the height its text needs at the current
            // width, which would cut off lines while the label still lies inside the card.
            if (label->wordWrap())
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << state << ": " << label->text().toStdString() << " shows whole";
        }
        auto* badges = view.findChild<BadgesCard*>();
        ASSERT_NE(badges, nullptr);
        const QRectF badgesRect =
            badges->tile()->cardRect().translated(badges->tile()->mapTo(&view, QPoint()));
        EXPECT_GE(badgesRect.top(), cardRect.bottom()) << state;
        // The limit is 679: the window's 700 less the margin of 22, with 1 pt of tolerance.
        EXPECT_LE(badgesRect.bottom(), 700 - 22 + 1) << state << ": the window's bottom margin stays";
    }
}

// An earned medal casts its family's darker colour under it (radius 7, 6 pt down); a locked one none.
TEST(BadgesCard, EarnedMedalsCastTheirColouredShadow) {
    const auto& catalog = BadgeCatalog::all();
    BadgesCard card;
    // The first badge has reached its target and is earned; the other stands at zero and is
    // locked.
    card.setBadges({{catalog[0], catalog[0].target, true}, {catalog[5], 0, false}}, 1);
    card.resize(388 + ProgressTile::room().left() + ProgressTile::room().right(), 260);
    QImage image(card.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // White instead of the transparent ground of render(): a shadow is translucent, and here its
    // strength and tint can be read as the distance from 255.
    image.fill(Qt::white);
    card.render(&image, {}, {}, QWidget::DrawChildren);
    test::keepRender(image, u"badges-card-shadow"_s);
    QList<QWidget*> medals;
    for (QWidget* child : card.findChildren<QWidget*>())
        if (child->accessibleName().startsWith(u"Badge "_s))
            medals.append(child);
    ASSERT_EQ(medals.size(), 2);
    // Sorted by place, since the order of the children need not be the order on screen. The earned
    // badge was given first and is expected on the left.
    std::sort(medals.begin(), medals.end(), [&](QWidget* a, QWidget* b) {
        return a->mapTo(&card, QPoint()).x() < b->mapTo(&card, QPoint()).x();
    });
    // Just under the medal, beside the caption's first line: the shadow alone.
    const auto under = [&](QWidget* medal) {
        // The sample is 18 pt left of the medal's centre. At two pixels per point, 50.5 pt down is
        // pixel row 101 from the medal's top.
        const QPoint origin = medal->mapTo(&card, QPoint());
        return colourAt(image, QPointF(origin.x() + medal->width() / 2.0 - 18, origin.y() + 50.5));
    };
    const QColor earned = under(medals[0]);
    const QColor locked = under(medals[1]);
    EXPECT_LT(earned.blue(), 235) << "shadowed: " << earned.name().toStdString();
    // A grey shadow would darken all channels alike, so red has to stay more than 10 above blue to
    // show a tint.
    EXPECT_GT(earned.red(), earned.blue() + 10)
        << "in the family's (orange) colour: " << earned.name().toStdString();
    EXPECT_GE(locked.blue(), 240) << "a locked medal casts none: " << locked.name().toStdString();
}

// The review card as assistive technologies read it: the marked option is the selected one, and the
// progress strip is decoration.
TEST(ReviewCardView, TheMarkedOptionIsSelectedAndTheStripIsHidden) {
    Progress p;
    auto session = std::make_shared<ReviewSessionModel>(
        QList<ReviewCard>{card(now.addDays(-3))}, LearningRecorder(p.store, p.calendar, [] { return now; }));
    ReviewCardView view(session, []() -> QCoro::Task<> { co_return; });
    view.resize(430, 400);
    // Really shown, because the accessibility layer reports widgets that are not on screen as
    // invisible, and the check on the strip would then pass for any widget.
    view.show();
    view.answer(u"allé"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->picked().has_value(); }));
    QCoreApplication::processEvents();
    int selected = 0;
    int options = 0;
    for (QAbstractButton* button : view.findChildren<QAbstractButton*>()) {
        // Other buttons of the card are passed over. The count of 2 at the end proves that both
        // options were found and checked.
        if (!button->isVisibleTo(&view) || (button->text() != u"allé"_s && button->text() != u"allée"_s))
            continue;
        ++options;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(bool(face->state().selected), button->text() == u"allé"_s) << button->text().toStdString();
        selected += face->state().selected;
    }
    EXPECT_EQ(options, 2);
    EXPECT_EQ(selected, 1);
    int strips = 0;
    // The strip is recognised by its shape, 4 pt high and more than 100 wide. The final count
    // makes sure that exactly one was found, so the checks in the loop cannot be skipped
    // unnoticed.
    for (QWidget* child : view.findChildren<QWidget*>())
        if (child->isVisibleTo(&view) && child->height() == 4 && child->width() > 100) {
            ++strips;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(child);
            EXPECT_TRUE(face->state().invisible) << "the progress strip";
            EXPECT_EQ(face->childCount(), 0);
        }
    EXPECT_EQ(strips, 1);
}
