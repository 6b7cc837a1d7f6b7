/*
 * Pins the pure rules behind progress: points for a use, the level curve, CEFR adjustment, and
 * badges. Nothing here touches a store; each test feeds values in and compares results, mostly
 * from tables. The badge tests chain the steps: uses, logs and a streak become totals, totals
 * become a sorted progress list, and two totals are compared to find newly earned badges. The
 * numbers in the tables are the specification, so changing a rule means changing its rows.
 */
#include "LearningFixtures.h"

#include "kit/learning/BadgeEvaluator.h"
#include "kit/learning/CEFRProgression.h"
#include "kit/learning/LevelCurve.h"
#include "kit/learning/XPRules.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

Explanation explanation(MistakeCategory category = MistakeCategory::agreement) {
    Explanation e;
    e.category = category;
    e.title = QStringLiteral("Accord");
    e.wrong = QStringLiteral("allé");
    e.right = QStringLiteral("allée");
    return e;
}

// Repeats one explanation as often as asked, so the explanation count can vary while the texts
// stay the same.
AssistResult correctionWith(int explanations, const char16_t* original = u"Elle est allé.",
                            const char16_t* corrected = u"Elle est allée.") {
    return AssistResult{CorrectionResult(QString::fromUtf16(original), QString::fromUtf16(corrected), Language::french,
                                         QList<Explanation>(explanations, explanation()))};
}

} // namespace

TEST(XPRules, PointsOfAUse) {
    struct Case {
        const char* name;
        AssistResult result;
        qint64 plain;
        qint64 withChallenge;
    };
    // A correction earns 5 plus 5 for each explanation, counting at most four: 5 + 4 * 5 = 25, and
    // seven give the same. Without explanations the changed words count instead: "pome" to "pomme"
    // and "hier" to "ce" are two, so 5 + 2 * 5 = 15. A challenge doubles the result.
    const Case cases[] = {
        {"no change", correctionWith(0, u"Elle est là.", u"Elle est là."), 5, 10},
        {"one explanation", correctionWith(1), 10, 20},
        {"four explanations", correctionWith(4), 25, 50},
        {"seven explanations, capped at four", correctionWith(7), 25, 50},
        {"two word changes, no explanation", correctionWith(0, u"Il a mangé une pome hier soir", u"Il a mangé une pomme ce soir"), 15, 30},
        {"translation", AssistResult{TranslationResult{}}, 5, 10},
        {"rephrasing", AssistResult{RephraseResult{}}, 10, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XPRules::xp(c.result, false), c.plain) << c.name;
        EXPECT_EQ(XPRules::xp(c.result, true), c.withChallenge) << c.name;
    }
    EXPECT_EQ(XPRules::review(true), 5);
    EXPECT_EQ(XPRules::review(false), 0);
}

TEST(LevelCurve, ThresholdsAndProgress) {
    // The step from one level to the next starts at 125 and grows by 25 each time: 125, then 150
    // makes 275, then 175 makes 450. Level 15 takes 14 steps: 14 * 125 + 25 * 91 = 4025. Levels
    // below 2 need nothing, including zero and negative ones.
    const std::pair<qint64, qint64> thresholds[] = {{-3, 0},   {0, 0},     {1, 0},     {2, 125},   {3, 275},
                                                    {4, 450},  {5, 650},   {6, 875},   {7, 1125},  {8, 1400},
                                                    {9, 1700}, {10, 2025}, {15, 4025}, {20, 6650}};
    for (const auto& [level, total] : thresholds)
        EXPECT_EQ(LevelCurve::threshold(level), total) << level;

    EXPECT_EQ(LevelCurve::progress(124), (LevelProgress{1, 124, 125}));
    EXPECT_EQ(LevelCurve::progress(124).xpToNext(), 1);
    EXPECT_DOUBLE_EQ(LevelCurve::progress(124).fraction(), 0.992);
    EXPECT_EQ(LevelCurve::progress(125), (LevelProgress{2, 125, 275}));
    // The fraction is total points over the next threshold, 125 / 275, not the share of the
    // current level, which would be 0 right after levelling up.
    EXPECT_NEAR(LevelCurve::progress(125).fraction(), 0.4545, 1e-4);
    // A negative total is treated as zero, in the stored total as well as in the level.
    EXPECT_EQ(LevelCurve::progress(-40), (LevelProgress{1, 0, 125}));
    EXPECT_EQ(LevelCurve::progress(-40).fraction(), 0);
    // Reaching a threshold exactly already grants the level.
    EXPECT_EQ(LevelCurve::progress(6650).level, 20);
    // A next threshold of zero gives a fraction of 0 instead of a division by zero.
    EXPECT_EQ((LevelProgress{3, 10, 0}).fraction(), 0);
}

TEST(CEFRProgression, OneStepAtMostAndOnlyWithThirtySamples) {
    using L = CEFRLevel;
    struct Case {
        L level;
        qint64 precision;
        qint64 samples;
        L expected;
    };
    // From 30 samples on, a precision of 92 or more moves up, 55 or less moves down, and 56 to 91
    // stays. With 29 samples even 0 or 100 changes nothing. The scale stops at a1 and c2, and 500
    // perfect samples still move a1 only to a2.
    const Case cases[] = {
        {L::b1, 100, 29, L::b1}, {L::b1, 0, 29, L::b1},   {L::b1, 92, 30, L::b2}, {L::b1, 91, 30, L::b1},
        {L::b1, 56, 30, L::b1},  {L::b1, 55, 30, L::a2},  {L::c2, 100, 30, L::c2}, {L::a1, 0, 30, L::a1},
        {L::a1, 100, 500, L::a2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CEFRProgression::adjusted(c.level, c.precision, c.samples), c.expected)
            << rawValue(c.level).toStdString() << " " << c.precision << " " << c.samples;
}

namespace {

QStringList titles(const QList<BadgeProgress>& progress) {
    QStringList out;
    for (const BadgeProgress& p : progress)
        out.append(p.badge.title);
    return out;
}

// The id must be in the list, because the search result is dereferenced directly. The returned
// reference points into the list and is valid only as long as the list is.
const BadgeProgress& progressOf(const QList<BadgeProgress>& list, const char* id) {
    return *std::find_if(list.cbegin(), list.cend(), [&](const BadgeProgress& p) { return p.id() == QLatin1String(id); });
}

} // namespace

TEST(Badges, CatalogAndEmptyHistoryOrder) {
    const auto& all = BadgeCatalog::all();
    ASSERT_EQ(all.size(), 24);
    EXPECT_EQ(all.first(), (Badge{QStringLiteral("streak-3"), QStringLiteral("Trois jours d'affilée"), BadgeFamily::streak, 3}));
    // Positions are checked as well as ids because catalog order breaks ties in the progress list.
    EXPECT_EQ(all[7].id, QStringLiteral("corrections-1000"));
    EXPECT_EQ(all[7].title, QStringLiteral("1 000 corrections"));
    EXPECT_EQ(all.last().id, QStringLiteral("languages-3"));

    const auto totals = LearningTotals::compute({}, {}, StreakStatus::empty());
    EXPECT_EQ(totals, LearningTotals::zero());
    const auto progress = BadgeEvaluator::progress(totals);
    const QStringList order = titles(progress);
    // An empty history already stands at level 1, so the level badges lead with 1/5, 1/10 and
    // 1/20. The others are at 0 and follow in catalog order, which puts the three-day streak next.
    EXPECT_EQ(order.mid(0, 4), (QStringList{QStringLiteral("Niveau 5"), QStringLiteral("Niveau 10"),
                                            QStringLiteral("Niveau 20"), QStringLiteral("Trois jours d'affilée")}));
    EXPECT_EQ(order.last(), QStringLiteral("Trois langues"));
    EXPECT_TRUE(std::none_of(progress.cbegin(), progress.cend(), [](const BadgeProgress& p) { return p.isEarned; }));
}

TEST(Badges, TotalsEarnedBadgesOrderAndCaptions) {
    const QDateTime t = utc("2024-05-01T08:00:00Z");
    QList<CompletionRecord> uses;
    CompletionRecord flawed = completion(t);
    flawed.mistakeCount = 2;
    uses << flawed << completion(t, WritingMode::translate) << completion(t, WritingMode::rephrase);
    // At this point last() is the rephrasing, so this has to run before the won challenge is
    // appended.
    uses.last().language = Language::german;
    CompletionRecord won = completion(t);
    won.challenge = true;
    won.mistakeCount = 0;
    uses << won;
    const QList<ReviewLog> logs{reviewLog(t, true), reviewLog(t, false), ReviewLog{QUuid::createUuid(), {}, t, true, 605}};

    const auto totals = LearningTotals::compute(uses, logs, StreakStatus{2, 9, true, {}});
    EXPECT_EQ(totals, (LearningTotals{2, 1, 1, 1, 2, 9, 2, 5, 3, 1}));

    const auto progress = BadgeEvaluator::progress(totals);
    // Earned badges come first, in catalog order, and the pending one closest to completion
    // follows. The three-day streak counts as earned through the longest streak of 9, although the
    // current one is 2.
    EXPECT_EQ(titles(progress).mid(0, 5),
              (QStringList{QStringLiteral("Trois jours d'affilée"), QStringLiteral("Première semaine"),
                           QStringLiteral("Premier pas"), QStringLiteral("Niveau 5"), QStringLiteral("Trois langues")}));
    EXPECT_FALSE(progressOf(progress, "streak-30").isEarned);
    // The caption shows the current streak, not the longest, so it reads 2 here and not 9.
    EXPECT_EQ(progressOf(progress, "streak-30").caption(), QStringLiteral("2 / 30"));

    LearningTotals many = totals;
    many.corrections = 73;
    // The count shown stops at the badge's threshold: 73 corrections read as 50 / 50.
    EXPECT_EQ(progressOf(BadgeEvaluator::progress(many), "corrections-50").caption(), QStringLiteral("50 / 50"));
    EXPECT_TRUE(progressOf(BadgeEvaluator::progress(many), "corrections-50").isEarned);

    // Equal completion keeps catalog order; a closer badge comes first.
    LearningTotals half = LearningTotals::zero();
    half.translations = 5;
    half.rephrases = 5;
    // Level 0 puts the level badges at zero, leaving the two badges at 5/10 to lead.
    half.level = 0;
    QStringList pending = titles(BadgeEvaluator::progress(half));
    EXPECT_EQ(pending.mid(0, 2), (QStringList{QStringLiteral("10 traductions"), QStringLiteral("10 reformulations")}));
    half.translations = 30;
    half.rephrases = 6;
    pending = titles(BadgeEvaluator::progress(half));
    // 6 of 10 rephrasings is 0.6 and 30 of 100 translations is 0.3, so the rephrasing badge goes
    // ahead although translations come earlier in the catalog.
    EXPECT_LT(pending.indexOf(QStringLiteral("10 reformulations")), pending.indexOf(QStringLiteral("100 traductions")));
}

TEST(Badges, NewlyEarnedOnlyOnACrossing) {
    LearningTotals before = LearningTotals::zero();
    LearningTotals after = before;
    after.corrections = 1;
    after.longestStreak = 3;
    after.currentStreak = 3;
    QStringList ids;
    for (const Badge& b : BadgeEvaluator::newlyEarned(before, after))
        ids.append(b.id);
    // Both thresholds are crossed in one step, and the result follows catalog order, streaks
    // before corrections.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("streak-3"), QStringLiteral("corrections-1")}));

    // A broken streak keeps its badge and never reports it twice.
    LearningTotals broken = after;
    broken.currentStreak = 0;
    EXPECT_TRUE(BadgeEvaluator::newlyEarned(after, broken).isEmpty());
    // Earning looks at the longest streak, still 3, while the count shown follows the current one
    // and falls to 0.
    EXPECT_TRUE(progressOf(BadgeEvaluator::progress(broken), "streak-3").isEarned);
    EXPECT_EQ(progressOf(BadgeEvaluator::progress(broken), "streak-3").current, 0);
}
