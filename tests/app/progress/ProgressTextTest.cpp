/*
 * Pins the French wording, colours, badge order and animation curves derived from learning data.
 * Most tests pass plain values to ProgressText functions and compare exact results. The review
 * test drives a real session over an in-memory store instead, and reads the texts after each pick,
 * retry and next, so its steps depend on their order. The motion tests pass the elapsed time or
 * shake position as a number, so they need no clock.
 */
#include "progress/ProgressText.h"

#include "design/CorvaneWindowPalette.h"
#include "design/SymbolIcon.h"
#include "kit/learning/BadgeEvaluator.h"
#include "kit/learning/InMemoryLearningStore.h"
#include "kit/support/RunTask.h"
#include "progress/ProgressMotion.h"

#include <gtest/gtest.h>
#include <limits>

using namespace corvane;
using namespace corvane::testing;
using namespace Qt::StringLiterals;

namespace {

// Built from code points because U+202F looks like an ordinary space, and U+2212 like a hyphen,
// yet neither compares equal to its lookalike.
const QString nnbsp = QString(QChar(0x202F));
const QString minus = QString(QChar(0x2212));

// The answer is embedded in the sentence, so a test can check the spoken text first with the word
// hidden and then with it filled in. The fixed UTC dates keep the card independent of the
// machine's clock and time zone.
ReviewCard clozeCard(const QString& answer, const QString& wrong) {
    ReviewCard c;
    c.id = QUuid::createUuid();
    c.createdAt = c.sourceDate = QDateTime(QDate(2024, 3, 3), QTime(10, 0), QTimeZone::utc());
    c.dueDate = c.createdAt.addDays(1);
    c.language = Language::french;
    c.sentence = u"Elle est "_s + answer + u" au marché."_s;
    c.answer = answer;
    c.options = {wrong, answer};
    c.explanation = u"Le participe s'accorde"_s;
    return c;
}

// The recorder is declared before the session because members are built in declaration order and
// the session's constructor receives it.
struct Review {
    LearningRecorder recorder{std::make_shared<InMemoryLearningStore>(), Calendar(QTimeZone::utc())};
    ReviewSessionModel session;
    explicit Review(QList<ReviewCard> cards) : session(std::move(cards), recorder) {}
    void pick(const QString& option) { runTask(session.pick(option)); }
};

// Share of the target reached, capped at 1 so that overshooting does not rank a badge higher. The
// casts keep the fraction: 12 of 50 gives 0.24, where integer division would give 0. A target
// below 1 counts as 0 and avoids dividing by zero.
double ratio(const BadgeProgress& b) {
    return b.badge.target < 1 ? 0 : std::min(1.0, double(b.current) / double(b.badge.target));
}

} // namespace

TEST(ProgressText, CountsAgreeWithTheirWords) {
    struct Case {
        qint64 n;
        QString unit, record, translations;
    };
    // Only 1 takes the singular here; 0 is plural like 2. These texts leave 1500 ungrouped, unlike
    // grouped().
    for (const Case& c : {Case{0, u"jours"_s, u"Record : 0 jours"_s, u"dont 0 traductions"_s},
                          Case{1, u"jour"_s, u"Record : 1 jour"_s, u"dont 1 traduction"_s},
                          Case{2, u"jours"_s, u"Record : 2 jours"_s, u"dont 2 traductions"_s},
                          Case{1500, u"jours"_s, u"Record : 1500 jours"_s, u"dont 1500 traductions"_s}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(ProgressText::dayUnit(c.n), c.unit);
        EXPECT_EQ(ProgressText::recordLine(c.n), c.record);
        EXPECT_EQ(ProgressText::translationsCaption(c.n), c.translations);
    }
}

TEST(ProgressText, GroupsLargeFiguresWithNarrowSpacesAndATrueMinus) {
    EXPECT_EQ(ProgressText::grouped(0), u"0"_s);
    EXPECT_EQ(ProgressText::grouped(999), u"999"_s);
    EXPECT_EQ(ProgressText::grouped(1000), u"1"_s + nnbsp + u"000"_s);
    EXPECT_EQ(ProgressText::grouped(1234567), u"1"_s + nnbsp + u"234"_s + nnbsp + u"567"_s);
    EXPECT_EQ(ProgressText::grouped(-1234), minus + u"1"_s + nnbsp + u"234"_s);
    // The caption shows the second and third values, each grouped; the level, 7, does not appear
    // in it.
    EXPECT_EQ(ProgressText::levelCaption({7, 12500, 13875}),
              u"12"_s + nnbsp + u"500 / 13"_s + nnbsp + u"875 XP"_s);
    EXPECT_EQ(ProgressText::languageChip({Language::spanish, CEFRLevel::b1}), u"Espagnol · B1"_s);
}

TEST(ProgressText, PrecisionShowsADashHintOrSignedDelta) {
    const auto& palette = CorvanePalette::givre();
    struct Case {
        std::optional<qint64> percent, delta;
        QString figure, caption;
        RGBA colour;
    };
    const QString dash = QString(QChar(0x2014));
    // Percent and delta vary independently. The hint needs both to be missing, while the last row
    // has no figure and still shows its delta. A delta of 0 is a real delta: it gets the ± sign
    // and the success colour, not the muted caption.
    for (const Case& c : {
             Case{std::nullopt, std::nullopt, dash, u"Corrige une phrase pour commencer"_s,
                  palette.textMuted},
             Case{72, std::nullopt, u"72 %"_s, u"Score moyen de tes phrases"_s, palette.textMuted},
             Case{72, 0, u"72 %"_s, u"±0 pts vs mois dernier"_s, palette.successText},
             Case{72, 4, u"72 %"_s, u"+4 pts vs mois dernier"_s, palette.successText},
             Case{72, -3, u"72 %"_s, minus + u"3 pts vs mois dernier"_s, palette.warningText},
             Case{std::nullopt, -3, dash, minus + u"3 pts vs mois dernier"_s, palette.warningText},
         }) {
        SCOPED_TRACE(c.caption.toStdString());
        const PrecisionSummary precision{c.percent, c.delta, u"vs mois dernier"_s};
        EXPECT_EQ(ProgressText::precisionFigure(precision), c.figure);
        const auto caption = ProgressText::precisionCaption(precision, palette);
        EXPECT_EQ(caption.text, c.caption);
        EXPECT_EQ(caption.colour, c.colour);
        // Tells a delta of 0 apart from an absent one, which testing the number alone would
        // confuse.
        EXPECT_EQ(caption.isDelta, c.delta.has_value());
    }
}

TEST(ProgressText, HeatCellsTellTheirCountsAndTheGridSumsThemAlwaysPlural) {
    const QDateTime day(QDate(2026, 12, 14), QTime(0, 0));
    struct Case {
        HeatCell cell;
        std::optional<QString> tooltip;
        std::optional<RGBA> colour;
    };
    const auto& levels = CorvaneWindowPalette::heatLevels;
    const QList<Case> cases{
        {{day, 0, 0}, u"0 action"_s, levels[0]},
        {{day, 1, 1}, u"1 action"_s, levels[1]},
        {{day, 2, 2}, u"2 actions"_s, levels[2]},
        {{day, 40, 7}, u"40 actions"_s, levels[4]},           // an out-of-range level draws as the deepest
        {{day, 0, std::nullopt}, std::nullopt, std::nullopt}, // a day still to come
    };
    // The same cells feed the summary below: 0 + 1 + 2 + 40 + 0 = 43. The day still to come adds
    // nothing, and the out-of-range level does not affect the count.
    QList<HeatCell> cells;
    for (const Case& c : cases) {
        EXPECT_EQ(ProgressText::heatTooltip(c.cell), c.tooltip);
        EXPECT_EQ(ProgressText::heatColour(c.cell), c.colour);
        cells.append(c.cell);
    }
    EXPECT_EQ(ProgressText::heatSummary(cells), u"Activité des 20 dernières semaines : 43 actions"_s);
    EXPECT_EQ(ProgressText::heatSummary({}), u"Activité des 20 dernières semaines : 0 actions"_s);
    EXPECT_EQ(ProgressText::heatSummary({{day, 1, 1}}), u"Activité des 20 dernières semaines : 1 actions"_s);
}

TEST(ProgressText, MistakeTrendsAndBars) {
    const auto& palette = CorvanePalette::givre();
    // The colour follows what the trend means for the learner: fewer mistakes is a success and
    // more is a warning sign, while stable and new stay neutral.
    EXPECT_EQ(ProgressText::trendColour(MistakeInsight::Down{30}, palette), palette.successText);
    EXPECT_EQ(ProgressText::trendColour(MistakeInsight::Up{20}, palette), palette.deletionText);
    EXPECT_EQ(ProgressText::trendColour(MistakeInsight::Stable{}, palette), palette.textMuted);
    EXPECT_EQ(ProgressText::trendColour(MistakeInsight::New{}, palette), palette.textMuted);
    // The trailing separator belongs to the text because the trend label is appended directly
    // after it.
    EXPECT_EQ(ProgressText::mistakeCountText(1), u"1 fois · "_s);
    // The argument is a row position: the first row has a gradient of its own.
    EXPECT_EQ(ProgressText::mistakeBarGradient(0), CorvaneWindowPalette::mistakeTopGradient);
    EXPECT_EQ(ProgressText::mistakeBarGradient(3), CorvaneWindowPalette::mistakeGradient);
    EXPECT_TRUE(ProgressText::mistakesEmptyText().startsWith(u"Rien à signaler pour l'instant."_s));
}

TEST(ProgressText, BadgeGridShowsTheEarnedThenTheClosestLocked) {
    const auto& catalog = BadgeCatalog::all();
    // The header text below spells out 24, so a change to the catalogue's size must stop the test
    // here.
    ASSERT_EQ(catalog.size(), 24);
    LearningTotals totals;
    totals.corrections = 12; // first corrections badge and part of the next ones
    totals.flawless = 1;
    totals.currentStreak = totals.longestStreak = 3;
    totals.translations = 10;
    const auto all = BadgeEvaluator::progress(totals);
    const auto shown = ProgressText::visibleBadges(all);
    const qint64 earned = std::count_if(all.begin(), all.end(), [](const auto& b) { return b.isEarned; });
    // Three earned badges leave five of the eight places to locked ones, which the slices and
    // index bounds below rely on.
    ASSERT_EQ(earned, 3);
    EXPECT_EQ(ProgressText::badgesHeader(earned, all.size()), u"3 sur 24"_s);
    ASSERT_EQ(shown.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(shown[i].isEarned, i < 3) << i;
    // Every hidden locked badge is farther from completion, or as far and later in the catalogue.
    const auto position = [&](const BadgeProgress& b) { return catalog.indexOf(b.badge); };
    // Taking the hidden badges from mid(8) requires progress() to list the eight shown ones first.
    // A shown badge found further on would be compared with itself, tie on ratio, and fail the
    // strict position check.
    for (const auto& hidden : all.mid(8))
        for (const auto& visible : shown.mid(3)) {
            EXPECT_GE(ratio(visible), ratio(hidden));
            if (ratio(visible) == ratio(hidden))
                EXPECT_LT(position(visible), position(hidden));
        }
    // Starts at 4 so that both neighbours are locked; index 3 is the first locked badge and
    // follows an earned one. Ties must keep catalogue order.
    for (int i = 4; i < 8; ++i)
        if (ratio(shown[i]) == ratio(shown[i - 1]))
            EXPECT_LT(position(shown[i - 1]), position(shown[i]));

    // Built by hand to fix the progress at 0. A locked badge shows its count under the title,
    // while an earned one shows the title alone.
    const BadgeProgress locked{catalog[5], 0, false};
    EXPECT_EQ(ProgressText::badgeCaption(locked),
              catalog[5].title + u"\n0 / "_s + QString::number(catalog[5].target));
    EXPECT_EQ(ProgressText::badgeAccessibleName(locked), u"Badge à débloquer : "_s + catalog[5].title +
                                                             u", 0 / "_s +
                                                             QString::number(catalog[5].target));
    const BadgeProgress won{catalog[0], catalog[0].target, true};
    EXPECT_EQ(ProgressText::badgeAccessibleName(won), u"Badge obtenu : "_s + catalog[0].title);
    EXPECT_EQ(ProgressText::badgeCaption(won), catalog[0].title);
    EXPECT_EQ(ProgressText::medalSymbol(locked), u"lock.fill"_s);
    EXPECT_TRUE(SymbolIcon::has(ProgressText::medalSymbol(won)));
    // An empty list stays empty; the grid is not padded to eight.
    EXPECT_EQ(ProgressText::visibleBadges({}).size(), 0);
}

TEST(ProgressText, ReviewCardFollowsTheSession) {
    Review r({clozeCard(u"allée"_s, u"allé"_s), clozeCard(u"venue"_s, u"venu"_s)});
    const auto& palette = CorvanePalette::givre();
    // The placeholder is 22 non-breaking spaces whatever the answer is, so its width gives no hint
    // of the word's length.
    const QString emptyGap(22, QChar(0x00A0));

    EXPECT_EQ(ProgressText::gapText(r.session), emptyGap);
    EXPECT_EQ(ProgressText::clozeAccessibleName(r.session), u"Elle est blanc au marché."_s);
    EXPECT_EQ(ProgressText::headerProgress(r.session), u"Carte 1 / 2"_s);
    // The current card's capsule is already filled before any pick; the next card's is not.
    EXPECT_TRUE(ProgressText::isCapsuleFilled(r.session, 0));
    EXPECT_FALSE(ProgressText::isCapsuleFilled(r.session, 1));
    EXPECT_EQ(ProgressText::optionLook(std::nullopt, false, palette).fill, RGBA::white.opacity(0.85));

    r.pick(u"allé"_s); // wrong: the gap stays empty, the option turns orange
    EXPECT_EQ(ProgressText::gapText(r.session), emptyGap);
    // The look depends on both the option's own mark and whether the card has been answered
    // correctly.
    const auto wrong = ProgressText::optionLook(r.session.mark(u"allé"_s), r.session.isRight(), palette);
    EXPECT_EQ(wrong.text, palette.warningText);
    EXPECT_EQ(wrong.stroke, RGBA::hex(0xEA580C));

    // The wrong pick is cleared by retry() before the second attempt on the same card.
    r.session.retry();
    r.pick(u"allée"_s);
    EXPECT_EQ(ProgressText::gapText(r.session), u"allée"_s);
    EXPECT_EQ(ProgressText::clozeAccessibleName(r.session), u"Elle est allée au marché."_s);
    const auto right = ProgressText::optionLook(r.session.mark(u"allée"_s), r.session.isRight(), palette);
    EXPECT_EQ(right.text, palette.successText);
    EXPECT_EQ(right.strokeWidth, 1.5);
    EXPECT_EQ(ProgressText::nextTitle(r.session), u"Suivante"_s);

    // Moves to the second and last card, which is why the button then reads "Terminer" and no
    // longer "Suivante".
    r.session.next();
    r.pick(u"venue"_s);
    EXPECT_EQ(ProgressText::nextTitle(r.session), u"Terminer"_s);
    // Going past the last card ends the session: there is no current card to number, and both
    // capsules stay filled.
    r.session.next();
    EXPECT_FALSE(ProgressText::headerProgress(r.session));
    EXPECT_TRUE(ProgressText::isCapsuleFilled(r.session, 0));
    EXPECT_TRUE(ProgressText::isCapsuleFilled(r.session, 1));
    EXPECT_TRUE(ProgressText::closingNote(r.session).startsWith(u"À demain pour la suite."_s));

    // A session without cards also has no header, but its closing note differs from that of a
    // finished one.
    Review none({});
    EXPECT_FALSE(ProgressText::headerProgress(none.session));
    EXPECT_TRUE(ProgressText::closingNote(none.session).startsWith(u"Tes prochaines cartes"_s));
}

TEST(ProgressMotion, HeatDaysGrowInColumnByColumnUnlessStill) {
    using ProgressMotion::CellLook;
    using ProgressMotion::heatCell;
    // Minus infinity stands for an entrance that has not begun; no column's delay can be over at
    // that time.
    const double never = -std::numeric_limits<double>::infinity();
    const CellLook hidden{0.4, 0};
    const CellLook whole{};
    struct Case {
        double elapsed;
        int column;
        bool reducesMotion;
        bool still;
        CellLook look;
    };
    // The last two rows use the same not-begun time as the first, so only reduced motion or
    // stillness can make their cells whole.
    for (const Case& c : {Case{never, 0, false, false, hidden}, Case{0, 0, false, false, hidden},
                          Case{0.342, 19, false, false, hidden}, // the last column waits 19 × 0.018 s
                          Case{ProgressMotion::heatEntranceDuration(), 19, false, false, whole},
                          Case{never, 7, true, false, whole}, Case{never, 7, false, true, whole}}) {
        const CellLook look = heatCell(c.elapsed, c.column, c.reducesMotion, c.still);
        EXPECT_NEAR(look.scale, c.look.scale, 1e-9) << c.elapsed << " column " << c.column;
        EXPECT_NEAR(look.opacity, c.look.opacity, 1e-9) << c.elapsed << " column " << c.column;
    }
    // Mid-way, a column is ahead of the one to its right.
    const CellLook first = heatCell(0.15, 0, false, false), fifth = heatCell(0.15, 4, false, false);
    // At 0.15 s column 0 has had its full time, while column 4 waited 4 × 0.018 = 0.072 s and is
    // only 0.078 s in. Both must still be growing for the strict comparisons to hold.
    EXPECT_GT(first.opacity, fifth.opacity);
    EXPECT_GT(fifth.opacity, 0);
    EXPECT_GT(first.scale, fifth.scale);
}

TEST(ProgressMotion, ShakeSwingsTwiceByFivePointsAndRestsOnWholeNumbers) {
    // Resting on whole numbers lets a value that moves by one start and end without a jump.
    for (double rest : {0.0, 1.0, 2.0, 7.0})
        EXPECT_NEAR(ProgressMotion::shakeOffset(rest), 0, 1e-9) << rest;
    // The samples fit 5 × sin(4πn): a period of 0.5 puts peaks at 0.125 and 0.625 and a trough at
    // 0.375. Repeating them from 3 shows that only the fractional part matters.
    for (double n : {0.0, 3.0}) {
        EXPECT_NEAR(ProgressMotion::shakeOffset(n + 0.125), 5, 1e-9);
        EXPECT_NEAR(ProgressMotion::shakeOffset(n + 0.375), -5, 1e-9);
        EXPECT_NEAR(ProgressMotion::shakeOffset(n + 0.625), 5, 1e-9); // the second swing
    }
}

TEST(ProgressText, CombinedElementsReadTheirTextsInOrderWithoutEmptyOnes) {
    // The empty third text must leave no doubled comma behind.
    EXPECT_EQ(ProgressText::spoken({u"Niveau"_s, u"2"_s, u""_s, u"200 / 275 XP"_s}),
              u"Niveau, 2, 200 / 275 XP"_s);
    MistakeInsight row{MistakeCategory::agreement, 3, 1.0, MistakeInsight::Up{50}, QString()};
    // The title and trend label come from the code itself, so this pins how the parts are joined,
    // not their wording.
    const QString head = row.title() + u", 3 fois · "_s + label(row.trend);
    EXPECT_EQ(ProgressText::mistakeRowSpoken(row), head); // no example, no trailing separator
    row.example = u"Les fleurs est belles."_s;
    EXPECT_EQ(ProgressText::mistakeRowSpoken(row), head + u", Les fleurs est belles."_s);
}
