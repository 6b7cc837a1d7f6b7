/*
 * Checks calendar-day arithmetic in a time zone and what rests on it: streaks, heatmap cells and
 * review due dates. A day is represented by the moment it starts in the calendar's zone, so the
 * keys of an active-day set, the dates of heatmap cells and the due dates of answered cards must
 * come from the same Calendar to compare equal. The current time is passed in as an argument,
 * which lets the cases sit exactly on midnights, weekends and clock changes.
 */
#include "LearningFixtures.h"

#include "kit/learning/ActivityHeatmap.h"
#include "kit/learning/ReviewScheduler.h"
#include "kit/learning/StreakCalculator.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

// Paris changes to summer time in the night of Saturday 30 to Sunday 31 March 2024: that Sunday has 23 hours.

namespace {

// Builds the active-day set in the form StreakCalculator matches on: every ISO date becomes the
// start of that day in the given calendar. A date listed twice collapses into one entry.
QSet<QDateTime> days(std::initializer_list<const char*> dates, const Calendar& calendar) {
    QSet<QDateTime> out;
    for (const char* d : dates)
        out.insert(calendar.startOfDay(QDate::fromString(QString::fromLatin1(d), Qt::ISODate)));
    return out;
}

} // namespace

TEST(Calendar, DaysAreCalendarDaysAcrossADaylightSavingChange) {
    const Calendar calendar = parisCalendar();
    EXPECT_EQ(calendar.startOfDay(paris("2024-03-31T15:00:00")), paris("2024-03-31T00:00:00"));
    // Adding days keeps the wall-clock time: 10:00 stays 10:00, whereas adding 2 * 24 hours would
    // give 11:00.
    EXPECT_EQ(calendar.addingDays(paris("2024-03-30T10:00:00"), 2), paris("2024-04-01T10:00:00"));
    // Saturday 10:00 to Sunday 10:00 is 23 hours here and Sunday to Monday 24, which makes 47
    // rather than 48.
    EXPECT_EQ(paris("2024-04-01T10:00:00").toSecsSinceEpoch() - paris("2024-03-30T10:00:00").toSecsSinceEpoch(),
              47 * 3600);
    // Weekdays count from Sunday = 1, unlike QDate::dayOfWeek(), where Sunday is 7.
    EXPECT_EQ(calendar.weekday(paris("2024-03-31T23:30:00")), 1); // Sunday
    // Half past midnight in Paris on Saturday is still Friday 23:30 in UTC, so the weekend must be
    // judged on the local date.
    EXPECT_TRUE(calendar.isWeekend(paris("2024-03-30T00:30:00")));
    EXPECT_FALSE(calendar.isWeekend(paris("2024-04-01T00:30:00")));
    // Dates are counted, not elapsed time: from Saturday 23:00 to Monday 01:00 just 25 hours pass,
    // yet the result is 2.
    EXPECT_EQ(calendar.daysBetween(paris("2024-03-30T23:00:00"), paris("2024-04-01T01:00:00")), 2);
}

// Zones whose clock change skips midnight: the day of the change starts at 01:00.
TEST(Calendar, DaysStepByDateWhereAClockChangeSkipsMidnight) {
    struct Case {
        const char* zone;
        QDate change;
    };
    const Case cases[] = {{"America/Santiago", QDate(2024, 9, 8)}, {"America/Havana", QDate(2024, 3, 10)},
                          {"Asia/Beirut", QDate(2024, 3, 31)}, {"Africa/Cairo", QDate(2024, 4, 26)},
                          {"Atlantic/Azores", QDate(2024, 3, 31)}};
    for (const Case& c : cases) {
        const Calendar calendar{QTimeZone(c.zone)};
        const QDateTime before = calendar.startOfDay(c.change.addDays(-1));
        const QDateTime changeDay = calendar.startOfDay(c.change);
        ASSERT_TRUE(changeDay.isValid()) << c.zone;
        // Stepping from a midnight start onto the change day must give 01:00, because 00:00 does
        // not exist there. Stepping back from 01:00 must return to 00:00 of the day before, and
        // stepping forward to 00:00 of the day after. Keeping the wall-clock time blindly would
        // miss the start of the neighbouring day by an hour.
        EXPECT_EQ(calendar.addingDays(before, 1), changeDay) << c.zone;
        EXPECT_EQ(calendar.addingDays(changeDay, -1), before) << c.zone;
        EXPECT_EQ(calendar.addingDays(changeDay, 1), calendar.startOfDay(c.change.addDays(1))) << c.zone;

        // Six consecutive active days through the change.
        QSet<QDateTime> active;
        for (int i = -3; i <= 2; ++i)
            active.insert(calendar.startOfDay(c.change.addDays(i)));
        // Today is the last of the six active days, at ten hours after its start, so the current
        // run includes today.
        const QDateTime now = calendar.startOfDay(c.change.addDays(2)).addSecs(10 * 3600);
        const StreakStatus s = StreakCalculator::status(active, now, false, calendar);
        // A walk over the days that missed one start by an hour would not find it in the set and
        // would cut the run at the change.
        EXPECT_EQ(s.current, 6) << c.zone;
        EXPECT_EQ(s.longest, 6) << c.zone;

        // The completion lies an hour after the day's start, so it has to be reduced to that start
        // before it is counted.
        const auto counts = ActivityHeatmap::countsByDay(
            {completion(changeDay.addSecs(3600))}, {}, calendar);
        const QList<HeatCell> cells = ActivityHeatmap::cells(counts, now, calendar);
        // The cell is looked up by the exact start of the day, so this also checks that the
        // heatmap steps its dates correctly over the change.
        const auto cell = std::find_if(cells.cbegin(), cells.cend(), [&](const HeatCell& h) { return h.date == changeDay; });
        // Must stop the test here, since the next check dereferences the iterator.
        ASSERT_NE(cell, cells.cend()) << c.zone;
        EXPECT_EQ(cell->count, 1) << c.zone;
    }
}

TEST(StreakCalculator, CurrentAndLongestStreaks) {
    const Calendar calendar = parisCalendar();
    struct Case {
        const char* name;
        // The elements behind these lists live as long as the cases array. A copied Case that
        // outlived it would refer to dates that are gone.
        std::initializer_list<const char*> active;
        const char* now; // Paris wall clock
        bool protectsWeekend;
        qint64 current;
        qint64 longest;
        bool todayDone;
    };
    // An inactive today does not break a streak, but an inactive yesterday does unless it is a
    // protected weekend day. For 25 to 29 March, Monday to Friday, seen on Monday 1 April: without
    // protection Sunday ends the run and current is 0, with it both weekend days are bridged and
    // current is 5. Bridged days add nothing, so Friday plus Monday makes 2.
    const Case cases[] = {
        {"nothing", {}, "2024-04-03T12:00:00", false, 0, 0, false},
        {"only today", {"2024-04-03"}, "2024-04-03T12:00:00", false, 1, 1, true},
        {"only yesterday keeps the streak alive", {"2024-04-02"}, "2024-04-03T23:59:00", false, 1, 1, false},
        {"a whole day missed breaks it", {"2024-04-01"}, "2024-04-03T00:01:00", false, 0, 1, false},
        {"weekdays, inactive weekend, unprotected",
         {"2024-03-25", "2024-03-26", "2024-03-27", "2024-03-28", "2024-03-29"}, "2024-04-01T09:00:00", false, 0, 5,
         false},
        {"weekdays, inactive weekend over the clock change, protected",
         {"2024-03-25", "2024-03-26", "2024-03-27", "2024-03-28", "2024-03-29"}, "2024-04-01T09:00:00", true, 5, 5,
         false},
        {"skipped weekend days do not count", {"2024-03-29", "2024-04-01"}, "2024-04-01T09:00:00", true, 2, 2, true},
        {"active weekend days count", {"2024-03-29", "2024-03-30", "2024-03-31", "2024-04-01"}, "2024-04-01T09:00:00",
         false, 4, 4, true},
        {"a weekday gap breaks even when protected", {"2024-04-02", "2024-04-04"}, "2024-04-04T09:00:00", true, 1, 1,
         true},
        {"the longest run is found anywhere",
         {"2024-01-10", "2024-01-11", "2024-01-12", "2024-01-13", "2024-01-14", "2024-01-15", "2024-01-16",
          "2024-01-17", "2024-01-18", "2024-01-19", "2024-01-20", "2024-01-21", "2024-04-02"},
         "2024-04-03T09:00:00", false, 1, 12, false},
    };
    for (const Case& c : cases) {
        const StreakStatus s = StreakCalculator::status(days(c.active, calendar), paris(c.now), c.protectsWeekend, calendar);
        EXPECT_EQ(s.current, c.current) << c.name;
        EXPECT_EQ(s.longest, c.longest) << c.name;
        EXPECT_EQ(s.isTodayDone, c.todayDone) << c.name;
    }

    // A date that is not the start of its day never counts.
    const StreakStatus odd = StreakCalculator::status({paris("2024-04-03T10:00:00")}, paris("2024-04-03T12:00:00"),
                                                      false, calendar);
    // The set holds 10:00 while the key of that day is 00:00, so callers have to reduce times to
    // day starts themselves.
    EXPECT_EQ(odd.current, 0);
    EXPECT_EQ(odd.longest, 0);
    EXPECT_FALSE(odd.isTodayDone);
}

TEST(StreakCalculator, WeekStripRunsMondayToSunday) {
    const Calendar calendar = parisCalendar();
    // Sunday of the clock change: the strip is the six days before and today.
    const StreakStatus sunday =
        StreakCalculator::status(days({"2024-03-25", "2024-03-31"}, calendar), paris("2024-03-31T20:00:00"), false, calendar);
    // The size is asserted first because the checks below index up to 6.
    ASSERT_EQ(sunday.week.size(), 7);
    QString letters;
    for (const auto& day : sunday.week)
        letters += day.letter;
    EXPECT_EQ(letters, QStringLiteral("LMMJVSD"));
    // Index 0 is Monday 25 March and index 6 is Sunday 31 March, the two active days; index 5 is
    // the idle Saturday.
    EXPECT_TRUE(sunday.week[0].isDone);
    EXPECT_TRUE(sunday.week[6].isDone && sunday.week[6].isToday);
    EXPECT_FALSE(sunday.week[5].isDone || sunday.week[5].isToday);

    // Monday: today and the six days after it, never done.
    const StreakStatus monday = StreakCalculator::status(days({"2024-04-01", "2024-04-02"}, calendar),
                                                         paris("2024-04-01T08:00:00"), false, calendar);
    EXPECT_TRUE(monday.week[0].isToday && monday.week[0].isDone);
    EXPECT_TRUE(std::none_of(monday.week.cbegin() + 1, monday.week.cend(),
                             [](const StreakStatus::WeekDay& d) { return d.isToday; }));
    EXPECT_TRUE(monday.week[1].isDone); // the set may hold a day in the future

    const StreakStatus none = StreakCalculator::status({}, paris("2024-04-03T08:00:00"), false, calendar);
    EXPECT_EQ(none.week.size(), 7);
    // 3 April 2024 is a Wednesday, hence index 2. An empty set still yields a full week with today
    // marked.
    EXPECT_TRUE(none.week[2].isToday);
}

TEST(ReviewScheduler, AnswersMoveBoxesAndDueDates) {
    const Calendar calendar = parisCalendar();
    struct Case {
        const char* name;
        qint64 box;
        bool correct;
        const char* answeredAt;
        // The box expected after the answer; the field without underscore is the box before it.
        qint64 box_;
        qint64 lapses;
        const char* due;
    };
    // The delay follows the box the card lands in: 1, 2, 4 and 8 days for boxes 1 to 4, and 32 for
    // box 6, which is the last. It counts from the date of the answer and ends at the start of a
    // day: answers at 00:01 and 23:59 on 30 March are both due on 3 April, one at 00:01 on 31
    // March a day later.
    const Case cases[] = {
        {"box 6 right stays", 6, true, "2024-04-03T10:00:00", 6, 1, "2024-05-05T00:00:00"},
        {"box 5 wrong falls to box 1", 5, false, "2024-04-03T10:00:00", 1, 2, "2024-04-04T00:00:00"},
        {"box 4 wrong falls to box 1", 4, false, "2024-04-03T10:00:00", 1, 2, "2024-04-04T00:00:00"},
        {"box 1 right across the clock change", 1, true, "2024-03-30T10:00:00", 2, 1, "2024-04-01T00:00:00"},
        {"late evening", 2, true, "2024-03-30T23:59:00", 3, 1, "2024-04-03T00:00:00"},
        {"early morning of the same day", 2, true, "2024-03-30T00:01:00", 3, 1, "2024-04-03T00:00:00"},
        {"early morning of the next day", 2, true, "2024-03-31T00:01:00", 3, 1, "2024-04-04T00:00:00"},
        {"box 3 right becomes acquired", 3, true, "2024-04-03T10:00:00", 4, 1, "2024-04-11T00:00:00"},
    };
    for (const Case& c : cases) {
        ReviewCard k = card(paris("2024-03-01T10:00:00"), QStringLiteral("allée"), c.box);
        // Starting from 1 shows both outcomes: a wrong answer raises the count to 2, and a right
        // one neither raises nor resets it.
        k.lapses = 1;
        const ReviewCard r = ReviewScheduler::reviewed(k, c.correct, paris(c.answeredAt), calendar);
        EXPECT_EQ(r.box, c.box_) << c.name;
        EXPECT_EQ(r.lapses, c.lapses) << c.name;
        EXPECT_EQ(r.dueDate, paris(c.due)) << c.name;
        EXPECT_EQ(r.lastReviewedAt, paris(c.answeredAt)) << c.name;
        EXPECT_EQ(r.sentence, k.sentence) << c.name;
    }
}

TEST(ReviewScheduler, DueCardsAndSessions) {
    const Calendar calendar = parisCalendar();
    const QDateTime now = paris("2024-04-03T08:00:00");
    // Overrides the due date and lapses that decide selection and order. The cards share one text,
    // so the checks tell them apart by id.
    const auto cardDue = [&](const char* due, qint64 box = 1, qint64 lapses = 0) {
        ReviewCard k = card(paris("2024-03-01T10:00:00"), QStringLiteral("a"), box);
        k.dueDate = paris(due);
        k.lapses = lapses;
        return k;
    };
    const ReviewCard laterToday = cardDue("2024-04-03T10:00:00");
    const ReviewCard tomorrow = cardDue("2024-04-04T00:00:00");
    const ReviewCard acquired = cardDue("2024-03-01T00:00:00", 4);
    const ReviewCard learning = cardDue("2024-03-01T00:00:00", 3);
    const ReviewCard sameA = cardDue("2024-04-02T00:00:00", 1, 0);
    const ReviewCard sameB = cardDue("2024-04-02T00:00:00", 1, 2);
    const ReviewCard sameC = cardDue("2024-04-02T00:00:00", 1, 0);

    const QList<ReviewCard> due =
        ReviewScheduler::due({laterToday, tomorrow, acquired, sameA, learning, sameB, sameC}, now, calendar);
    QList<QUuid> ids;
    for (const ReviewCard& k : due)
        ids.append(k.id);
    // Due means up to the end of today: the card for 10:00 is in at 08:00, the one for tomorrow
    // 00:00 is out. Box 4 is left out however old its date, while box 3 still takes part. The
    // order is the earliest due date, then the most lapses, then the input order, which puts sameB
    // before sameA and sameC.
    EXPECT_EQ(ids, (QList<QUuid>{learning.id, sameB.id, sameA.id, sameC.id, laterToday.id}));
    // A session is the head of the due list, capped at three cards; with fewer due, it takes what
    // there is.
    EXPECT_EQ(ReviewScheduler::session({laterToday, tomorrow, acquired, sameA, learning, sameB, sameC}, now, calendar),
              due.mid(0, 3));
    EXPECT_EQ(ReviewScheduler::session({laterToday, sameA}, now, calendar).size(), 2);
    EXPECT_TRUE(ReviewScheduler::session({}, now, calendar).isEmpty());

    // The values fit 40 seconds a card, rounded up to whole minutes: 5 cards take 200 seconds,
    // which gives 4.
    const std::pair<qint64, qint64> minutes[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 4}, {6, 4}};
    for (const auto& [count, expected] : minutes)
        EXPECT_EQ(ReviewScheduler::estimatedMinutes(count), expected) << count;
}
