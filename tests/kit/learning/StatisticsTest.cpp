/*
 * Checks the figures and French labels shown for progress: the activity map, precision averages,
 * recurring mistakes, rule status and relative days. The functions that depend on time receive
 * their reference date and the calendar from the test, so nothing here reads the system clock.
 * Many dates surround 31 March 2024, when Paris clocks go forward, because counting elapsed hours
 * instead of calendar days would go wrong there. Records come from the shared fixtures and are
 * placed on or near the window edges.
 */
#include "LearningFixtures.h"

#include "kit/learning/ActivityHeatmap.h"
#include "kit/learning/MistakeInsights.h"
#include "kit/learning/PrecisionStats.h"
#include "kit/learning/RuleStatus.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

TEST(ActivityHeatmap, CountsLevelsAndTwentyWeeks) {
    // Pairs of count and expected level, chosen near the steps: 2 and 3 share level 2, 4 and 6
    // share level 3, and 7 already reaches the top level. A negative count is treated as zero.
    const std::pair<qint64, qint64> levels[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {6, 3}, {7, 4}, {40, 4}};
    for (const auto& [count, level] : levels)
        EXPECT_EQ(ActivityHeatmap::level(count), level) << count;

    const Calendar calendar = parisCalendar();
    // Completions and review answers add up in one count per local day. The answer at 00:10 in
    // Paris is still 30 March in UTC, so grouping by UTC date would give 2 instead of 3.
    const auto counts = ActivityHeatmap::countsByDay(
        {completion(paris("2024-03-31T23:30:00"))},
        {reviewLog(paris("2024-03-31T00:10:00")), reviewLog(paris("2024-03-31T12:00:00")), reviewLog(paris("2023-01-02T12:00:00"))},
        calendar);
    EXPECT_EQ(counts.value(paris("2024-03-31T00:00:00")), 3);

    // Monday 1 April: the last week's first cell is today, the six after it have no level.
    const QList<HeatCell> monday = ActivityHeatmap::cells(counts, paris("2024-04-01T09:00:00"), calendar);
    // Twenty weeks of seven days, oldest first. The last week starts at index 19 × 7 = 133.
    ASSERT_EQ(monday.size(), 140);
    EXPECT_EQ(monday[133].date, paris("2024-04-01T00:00:00"));
    // The fields are date, count and level: three activities fall in level 2.
    EXPECT_EQ(monday[132], (HeatCell{paris("2024-03-31T00:00:00"), 3, 2}));
    // Days still to come carry no level, which is different from level 0, a day reached without
    // activity.
    EXPECT_TRUE(std::all_of(monday.cbegin() + 134, monday.cend(), [](const HeatCell& c) { return !c.level; }));
    EXPECT_EQ(monday.first().date, paris("2023-11-20T00:00:00")); // a Monday, 19 weeks earlier, before the clock change
    for (qsizetype i = 1; i < monday.size(); ++i) // consecutive calendar days, each at its own midnight
        ASSERT_EQ(calendar.daysBetween(monday[i - 1].date, monday[i].date), 1) << i;
    qint64 shown = 0;
    for (const HeatCell& c : monday)
        shown += c.count;
    EXPECT_EQ(shown, 3); // the 2023 answer lies before the map

    // On a Sunday the last week has no future days, so with no activity its seven cells all have
    // level 0.
    const QList<HeatCell> sunday = ActivityHeatmap::cells({}, paris("2024-03-31T20:00:00"), calendar);
    EXPECT_TRUE(std::all_of(sunday.cbegin() + 133, sunday.cend(), [](const HeatCell& c) { return c.level == 0; }));
}

TEST(PrecisionStats, WindowsAveragesAndChangeLabels) {
    const Calendar calendar = parisCalendar();
    const QDateTime now = paris("2024-04-03T12:00:00");
    // Only the records built here get a score from the test. The translation and rephrasing below
    // count as uses, yet the weekly average comes from 80 and 81 alone.
    const auto scored = [](const QDateTime& date, qint64 score) {
        CompletionRecord c = completion(date);
        c.scoreBefore = score;
        return c;
    };
    // The edge between the two weekly windows. A record exactly on it belongs to the older one,
    // and one a second later to the current one.
    const QDateTime weekAgo = paris("2024-03-27T12:00:00");
    const QList<CompletionRecord> uses{
        scored(now, 80),
        scored(weekAgo.addSecs(1), 81), // current week
        scored(weekAgo, 70),            // exactly seven days: previous week
        scored(paris("2024-03-21T12:00:00"), 77),
        completion(now, WritingMode::translate),
        completion(now, WritingMode::rephrase),
        scored(paris("2024-01-01T12:00:00"), 20),
    };
    const PrecisionSummary week = PrecisionStats::summary(uses, ProgressPeriod::week, now, calendar);
    EXPECT_EQ(week, (PrecisionSummary{81, 7, QStringLiteral("cette semaine")})); // 80.5 rounds up; previous 73.5 → 74
    EXPECT_EQ(week.deltaLabel(), QStringLiteral("+7 pts cette semaine"));
    // Four uses lie in the current week: two scored ones, the translation and the rephrasing.
    EXPECT_EQ(PrecisionStats::volume(uses, ProgressPeriod::week, now, calendar), (VolumeSummary{4, 1}));

    const PrecisionSummary all = PrecisionStats::summary(uses, ProgressPeriod::all, now, calendar);
    // (80 + 81 + 70 + 77 + 20) / 5 = 65.6, which rounds to 66. The whole history has no earlier
    // period to compare with, so change and suffix stay empty.
    EXPECT_EQ(all, (PrecisionSummary{66, std::nullopt, QString()}));
    EXPECT_EQ(all.deltaLabel(), std::nullopt);
    EXPECT_EQ(PrecisionStats::volume(uses, ProgressPeriod::all, now, calendar), (VolumeSummary{7, 1}));

    // A week after an empty week has no change; scores 80, 80, 81 give 80.
    const PrecisionSummary lone =
        PrecisionStats::summary({scored(now, 80), scored(now, 80), scored(now, 81)}, ProgressPeriod::month, now, calendar);
    EXPECT_EQ(lone, (PrecisionSummary{80, std::nullopt, QStringLiteral("ce mois")}));

    // Zero is written with a plus-minus sign and a negative change with the true minus sign
    // U+2212, not a hyphen. A plain "-" in the label would fail the comparison.
    const std::tuple<qint64, const char*, const char16_t*> labels[] = {
        {0, "cette semaine", u"\u00B10 pts cette semaine"},
        {0, "ce mois", u"\u00B10 pts ce mois"},
        {-3, "ce mois", u"\u22123 pts ce mois"},
    };
    for (const auto& [delta, suffix, expected] : labels)
        EXPECT_EQ((PrecisionSummary{50, delta, QString::fromUtf8(suffix)}).deltaLabel(), QString::fromUtf16(expected));
}

TEST(MistakeInsights, Trends) {
    struct Case {
        qint64 recent;
        qint64 previous;
        MistakeInsight::Trend trend;
        const char16_t* label;
    };
    // The percentage is the change relative to the previous count, rounded. 50 against 49 is 2.04
    // %, shown as +2 %, while 100 against 99 is 1.01 % and counts as stable. A previous count of
    // zero has no percentage and gives New. Down holds the size of the drop as a positive number,
    // and the label adds the sign.
    const Case cases[] = {
        {4, 2, MistakeInsight::Up{100}, u"+100 %"}, {1, 2, MistakeInsight::Down{50}, u"\u221250 %"},
        {50, 49, MistakeInsight::Up{2}, u"+2 %"},   {100, 99, MistakeInsight::Stable{}, u"stable"},
        {3, 3, MistakeInsight::Stable{}, u"stable"}, {3, 0, MistakeInsight::New{}, u"nouveau"},
    };
    for (const Case& c : cases) {
        const auto trend = MistakeInsights::trend(c.recent, c.previous);
        EXPECT_EQ(trend, c.trend) << c.recent << " vs " << c.previous;
        EXPECT_EQ(label(trend), QString::fromUtf16(c.label));
    }
    // These are counts of mistakes, so going down is the good direction.
    EXPECT_TRUE(isImprovement(MistakeInsight::Down{5}));
    EXPECT_TRUE(isRegression(MistakeInsight::Up{5}));
    EXPECT_FALSE(isRegression(MistakeInsight::Stable{}));
}

TEST(MistakeInsights, RecurringCategoriesOfTheLastThirtyDays) {
    const Calendar calendar = parisCalendar();
    const QDateTime now = paris("2024-04-15T12:00:00");
    const QDateTime recent = paris("2024-04-10T12:00:00");
    QList<MistakeRecord> history;
    const auto add = [&](MistakeCategory category, int count, const QDateTime& date) {
        for (int i = 0; i < count; ++i)
            history.append(mistake(date, category));
    };
    // Spelling is added before agreement with the same count, so the tie checked below cannot be
    // settled by insertion order.
    add(MistakeCategory::spelling, 3, recent);
    add(MistakeCategory::tense, 6, recent);
    add(MistakeCategory::agreement, 3, recent);
    add(MistakeCategory::article, 2, recent);
    add(MistakeCategory::other, 1, recent);
    add(MistakeCategory::tense, 2, paris("2024-03-16T12:00:00")); // exactly 30 days before: the previous window
    add(MistakeCategory::other, 9, paris("2024-01-01T12:00:00")); // too old for either window

    const QList<MistakeInsight> insights = MistakeInsights::recurring(history, now, calendar);
    // Five categories have recent mistakes but four come back: other, with a single recent one, is
    // left out, and its nine old ones do not help it.
    ASSERT_EQ(insights.size(), 4);
    EXPECT_EQ(insights[0].category, MistakeCategory::tense);
    EXPECT_EQ(insights[0].count, 6);
    // The share is relative to the largest category, not to the total: 6 / 6 here, then 3 / 6 for
    // spelling and 2 / 6 for article.
    EXPECT_EQ(insights[0].share, 1.0);
    // Six recent against two in the previous window: (6 - 2) / 2 = 200 %.
    EXPECT_EQ(insights[0].trend, MistakeInsight::Trend(MistakeInsight::Up{200}));
    EXPECT_EQ(insights[1].category, MistakeCategory::agreement); // ties follow the declaration order
    EXPECT_EQ(insights[2].category, MistakeCategory::spelling);
    EXPECT_DOUBLE_EQ(insights[2].share, 0.5);
    EXPECT_EQ(insights[3].category, MistakeCategory::article);
    EXPECT_NEAR(insights[3].share, 1.0 / 3.0, 1e-12);
    EXPECT_EQ(insights[3].trend, MistakeInsight::Trend(MistakeInsight::New{}));
    EXPECT_EQ(insights[0].title(), QStringLiteral("Temps verbaux"));
    EXPECT_EQ(insights[0].id(), QStringLiteral("tense"));

    // A history with no mistake in the recent window gives an empty list.
    EXPECT_TRUE(MistakeInsights::recurring({mistake(paris("2024-02-01T12:00:00"))}, now, calendar).isEmpty());
}

TEST(MistakeInsights, Examples) {
    const Calendar calendar = parisCalendar();
    const QDateTime now = paris("2024-04-15T12:00:00");
    // Ages are whole days before now, all within the recent window, and they decide which pair is
    // the newest.
    const auto make = [&](const char* wrong, const char* right, int daysAgo) {
        MistakeRecord m = mistake(now.addDays(-daysAgo));
        m.wrong = QString::fromUtf8(wrong);
        m.right = QString::fromUtf8(right);
        return m;
    };
    struct Case {
        const char* name;
        QList<MistakeRecord> mistakes;
        const char* example;
    };
    // A single distinct pair is shown as wrong → right, several as their wrong forms, newest
    // first, up to three. Pairs that differ only in case are one pair, and the newest spelling is
    // the one displayed. In the third row the ages 1, 2 and 3 give c, e, g, and the pair aged 4
    // days drops out. An empty pair still counts as a mistake but leaves the example blank.
    const Case cases[] = {
        {"one pair", {make("allé", "allée", 1)}, "allé → allée"},
        {"the same pair in different case", {make("Allé", "allée", 1), make("allé", "Allée", 2), make("ALLÉ", "ALLÉE", 3)},
         "Allé → allée"},
        {"three newest of four", {make("a", "b", 4), make("c", "d", 1), make("e", "f", 2), make("g", "h", 3)}, "c, e, g"},
        {"an empty wrong shows the right", {make("", "ajouté", 1)}, "ajouté"},
        {"empty pairs are left out", {make("", "", 1)}, ""},
    };
    for (const Case& c : cases) {
        const auto insights = MistakeInsights::recurring(c.mistakes, now, calendar);
        ASSERT_EQ(insights.size(), 1) << c.name;
        EXPECT_EQ(insights[0].example, QString::fromUtf8(c.example)) << c.name;
    }
}

TEST(RuleLabels, RepetitionReviewAndDayLabels) {
    EXPECT_EQ((RuleStatus{1, RuleStatus::Review::available}).repetitionLabel(), QStringLiteral("Nouveau"));
    EXPECT_EQ((RuleStatus{2, RuleStatus::Review::available}).repetitionLabel(), QStringLiteral("2e fois ce mois"));
    EXPECT_TRUE((RuleStatus{3, RuleStatus::Review::available}).isRepeated());
    EXPECT_EQ((RuleStatus{3, RuleStatus::Review::available}).repetitionLabel(), QStringLiteral("3e fois ce mois"));

    const Calendar calendar = parisCalendar();
    const QDateTime today = paris("2024-03-29T22:00:00");
    // The flag tells a rule that never entered the reviews from one whose card has left them: both
    // have no next date, but their labels differ.
    const auto review = [&](bool inReviews, std::optional<QDateTime> next) {
        RuleDetail d;
        d.isInReviews = inReviews;
        d.nextReview = next;
        d.today = today;
        d.calendar = calendar;
        return d.reviewLabel();
    };
    EXPECT_EQ(review(false, std::nullopt), QStringLiteral("Pas encore dans tes révisions."));
    EXPECT_EQ(review(true, std::nullopt), QStringLiteral("Règle acquise : sa carte est sortie de tes révisions."));
    // An overdue date reads as today, never as a day in the past.
    EXPECT_EQ(review(true, paris("2024-03-20T00:00:00")),
              QStringLiteral("Prochaine carte aujourd'hui. Acquise après 3 réussites de suite."));
    // Only two hours after today's 22:00, yet it is tomorrow, because calendar days are counted
    // and not elapsed time.
    EXPECT_EQ(review(true, paris("2024-03-30T00:00:00")),
              QStringLiteral("Prochaine carte demain. Acquise après 3 réussites de suite."));
    // From 22:00 on 29 March to midnight on 3 April is just over four days of elapsed time, but
    // five calendar days.
    EXPECT_EQ(review(true, paris("2024-04-03T00:00:00")), // over the clock change
              QStringLiteral("Prochaine carte dans 5 jours. Acquise après 3 réussites de suite."));

    const QDateTime wednesday = paris("2024-04-03T09:00:00");
    // The reference day is a Wednesday. Recent days before yesterday use the weekday name, but
    // seven days back it would again be Wednesday, so that row expects a date. A moment in the
    // future, such as 5 April, is labelled as today.
    const std::pair<const char*, const char*> days[] = {
        {"2024-04-03T23:00:00", "Aujourd'hui"}, {"2024-04-02T23:59:00", "Hier"}, {"2024-04-01T08:00:00", "Lundi"},
        {"2024-03-31T01:00:00", "Dimanche"},    {"2024-03-27T12:00:00", "27 mars"}, {"2024-02-03T12:00:00", "3 févr."},
        {"2024-04-05T12:00:00", "Aujourd'hui"},
    };
    for (const auto& [date, label] : days)
        EXPECT_EQ(RelativeTime::dayLabel(paris(date), wednesday, calendar), QString::fromUtf8(label)) << date;
}
