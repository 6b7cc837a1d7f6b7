#pragma once

#include "kit/settings/SettingChoices.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// Shows the reminder notification; the live one speaks to the desktop's notification server.
class ReminderNotifier {
public:
    virtual ~ReminderNotifier() = default;
    // Shows the notification in place of the one shown before, if any. `shown` is called once the server
    // has it, with true, or with false when it refused or did not answer.
    virtual void show(const QString& identifier, const QString& title, const QString& body,
                      std::function<void(bool shown)> shown) = 0;
    // Takes the notification shown last away.
    virtual void withdraw() = 0;
    // Called when the user activates the notification.
    virtual void setOnActivated(std::function<void()> onActivated) = 0;
};

// Keeps one daily reminder of the review at the chosen local time (9:00, 12:30 or 18:00), re-armed after
// it fires. Time is the wall clock read at each tick of a timer that never sleeps more than a minute, so a
// clock change or a resume from sleep is noticed within a minute. GUI thread.
class ReviewReminder : public QObject {
    Q_OBJECT

public:
    using Now = std::function<QDateTime()>; // local wall time

    static constexpr const char* identifier = "corvane.daily-review";
    static QString title() { return QStringLiteral("Ta révision du jour est prête"); }
    static QString body() { return QStringLiteral("Quelques cartes tirées de tes fautes répétées. 2 min."); }
    static constexpr int longestSleepMs = 60 * 1000;

    explicit ReviewReminder(std::shared_ptr<ReminderNotifier> notifier, Now now = {},
                            QObject* parent = nullptr);

    // Replaces the scheduled reminder: none when disabled, else the next occurrence of the time.
    void schedule(ReminderTime time, bool isEnabled);
    // Activating the notification runs this (the daily review).
    void setOnOpen(std::function<void()> onOpen);

    // When the reminder fires next; none when off.
    std::optional<QDateTime> nextFire() const { return m_deadline; }

    // The first instant at or after `now` (local) with the time's hour and minute.
    static QDateTime nextOccurrence(const QDateTime& now, ReminderTime time);

    // What every tick of the timer does: shows the reminder when its time has come, then sleeps again.
    void checkClock();

private:
    void arm();

    std::shared_ptr<ReminderNotifier> m_notifier;
    Now m_now;
    QTimer m_timer;
    ReminderTime m_time = ReminderTime::morning;
    std::optional<QDateTime> m_deadline;
    // Raised by every schedule(): a show still in flight from an older one is taken back.
    quint64 m_generation = 0;
};

} // namespace corvane
