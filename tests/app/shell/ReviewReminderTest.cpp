/*
 * Drives the daily reminder with a hand-set clock and a fake notifier, so no test waits for a real
 * hour. Scheduling sets the next fire time, and each clock check compares it with the current
 * time, shows the notification when due and arms the following day. The server's answer may come
 * after the setting has changed, which is why the notifier can hold it back.
 */
#include "shell/ReviewReminder.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Records what is shown and counts withdrawals. It accepts at once by default, or keeps the answer
// so that a test can change the schedule in between.
class FakeNotifier final : public ReminderNotifier {
public:
    struct Shown {
        QString identifier, title, body;
    };
    QList<Shown> shown;
    int withdrawals = 0;
    // Holds the server's answer until the test releases it.
    std::function<void(bool)> pendingAnswer;
    bool answersAtOnce = true;

    void show(const QString& identifier, const QString& title, const QString& body,
              std::function<void(bool)> answer) override {
        shown.append({identifier, title, body});
        if (answersAtOnce)
            answer(true);
        else
            pendingAnswer = std::move(answer);
    }
    void withdraw() override { ++withdrawals; }
    void setOnActivated(std::function<void()>) override {}
};

QDateTime local(int day, int hour, int minute) {
    // Built in the system time zone because reminder times are local hours. The fixed month lets
    // the tests name only a day and a time.
    return QDateTime(QDate(2026, 5, day), QTime(hour, minute), QTimeZone::systemTimeZone());
}

TEST(ReviewReminderTest, NextOccurrenceOfEachTime) {
    struct Case {
        QDateTime now;
        ReminderTime time;
        QDateTime expected;
    };
    // The exact minute still belongs to today: 9:00 gives 9:00 the same day, while 9:01 gives the
    // next day.
    const Case cases[] = {
        {local(4, 8, 59), ReminderTime::morning, local(4, 9, 0)},
        {local(4, 9, 0), ReminderTime::morning, local(4, 9, 0)},
        {local(4, 9, 1), ReminderTime::morning, local(5, 9, 0)},
        {local(4, 12, 0), ReminderTime::midday, local(4, 12, 30)},
        {local(4, 18, 30), ReminderTime::evening, local(5, 18, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReviewReminder::nextOccurrence(c.now, c.time), c.expected)
            << c.now.toString().toStdString();
}

class ReviewReminderFiringTest : public ::testing::Test {
protected:
    QDateTime now = local(4, 8, 0);
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    // Declared last because it is built from the two members above. The clock reads the current
    // value at each call, so assigning to it moves time for the reminder.
    ReviewReminder reminder{notifier, [this] { return now; }};
};

TEST_F(ReviewReminderFiringTest, FiresAtTheTimeWithTheReminderTextsAndReArmsForTomorrow) {
    reminder.schedule(ReminderTime::evening, true);
    reminder.schedule(ReminderTime::morning, true);
    EXPECT_EQ(reminder.nextFire(), local(4, 9, 0));
    now = local(4, 8, 59);
    reminder.checkClock();
    EXPECT_TRUE(notifier->shown.isEmpty());
    // The clock jumps past the time (a resume, a change of time): the next check fires once.
    now = local(4, 10, 15);
    reminder.checkClock();
    // The first check, 75 minutes late, already moved the fire time to day 5, so this one finds
    // nothing due.
    reminder.checkClock();
    ASSERT_EQ(notifier->shown.size(), 1);
    EXPECT_EQ(notifier->shown[0].identifier, QStringLiteral("corvane.daily-review"));
    EXPECT_EQ(notifier->shown[0].title, QStringLiteral("Ta révision du jour est prête"));
    EXPECT_EQ(notifier->shown[0].body,
              QStringLiteral("Quelques cartes tirées de tes fautes répétées. 2 min."));
    // Day 5 at 9:00, not day 4 at 18:00: the morning schedule replaced the evening one instead of
    // joining it.
    EXPECT_EQ(reminder.nextFire(), local(5, 9, 0));
}

TEST_F(ReviewReminderFiringTest, TurningItOffLeavesNothingEvenWhileTheServerAnswers) {
    reminder.schedule(ReminderTime::morning, false);
    EXPECT_EQ(reminder.nextFire(), std::nullopt);
    now = local(4, 9, 30);
    reminder.checkClock();
    EXPECT_TRUE(notifier->shown.isEmpty());

    // Shown just before it was turned off: taken back once the server answers.
    now = local(4, 8, 0);
    reminder.schedule(ReminderTime::morning, true);
    notifier->answersAtOnce = false;
    // Exactly the due minute, which already counts as reached.
    now = local(4, 9, 0);
    reminder.checkClock();
    reminder.schedule(ReminderTime::morning, false);
    // The answer arrives with the reminder already off, so the notification on screen must be
    // withdrawn.
    notifier->pendingAnswer(true);
    EXPECT_EQ(notifier->withdrawals, 1);

    // Moved to another time instead: the shown one stays.
    reminder.schedule(ReminderTime::morning, true);
    now = local(5, 9, 0);
    reminder.checkClock();
    reminder.schedule(ReminderTime::evening, true);
    notifier->pendingAnswer(true);
    // Still the one withdrawal from before: a reminder that is merely moved stays on, so its
    // notification remains valid.
    EXPECT_EQ(notifier->withdrawals, 1);
}

} // namespace
} // namespace corvane
