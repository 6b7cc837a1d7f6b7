/*
 * Compares the wall clock with one stored deadline between short sleeps: schedule() sets the
 * deadline, arm() starts the single-shot timer, and checkClock() either sleeps again or shows the
 * notification and moves the deadline on. An empty deadline means the reminder is off.
 */
#include "shell/ReviewReminder.h"

#include "kit/app/Log.h"

#include <QPointer>
#include <algorithm>

namespace corvane {

ReviewReminder::ReviewReminder(std::shared_ptr<ReminderNotifier> notifier, Now now, QObject* parent)
    : QObject(parent), m_notifier(std::move(notifier)),
      m_now(now ? std::move(now) : Now([] { return QDateTime::currentDateTime(); })) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &ReviewReminder::checkClock);
}

void ReviewReminder::setOnOpen(std::function<void()> onOpen) {
    m_notifier->setOnActivated(std::move(onOpen));
}

QDateTime ReviewReminder::nextOccurrence(const QDateTime& now, ReminderTime time) {
    QDateTime candidate(now.date(), QTime(hour(time), minute(time)), now.timeZone());
    // A time that is exactly now still counts as today: for 9:00, a clock at 9:00:00 gives today
    // and 9:00:01 gives tomorrow.
    if (candidate < now)
        candidate = QDateTime(now.date().addDays(1), QTime(hour(time), minute(time)), now.timeZone());
    return candidate;
}

void ReviewReminder::schedule(ReminderTime time, bool isEnabled) {
    // Raised before the early return, so turning the reminder off counts as a change too.
    ++m_generation;
    m_timer.stop();
    m_deadline.reset();
    if (!isEnabled)
        return;
    m_time = time;
    m_deadline = nextOccurrence(m_now(), time);
    arm();
}

void ReviewReminder::arm() {
    const qint64 remaining = std::max<qint64>(0, m_now().msecsTo(*m_deadline));
    // A deadline three hours ahead sleeps 60,000 ms, one 20 seconds ahead 20,000 ms, and one
    // already past 0.
    m_timer.start(static_cast<int>(std::min<qint64>(remaining, longestSleepMs)));
}

void ReviewReminder::checkClock() {
    if (!m_deadline)
        return;
    // A late wake still shows the reminder: due at 9:00 but resumed at 14:00, it appears at 14:00
    // and is next due tomorrow at 9:00.
    const QDateTime now = m_now();
    if (now < *m_deadline) {
        arm();
        return;
    }
    const quint64 generation = m_generation;
    QPointer<ReviewReminder> self(this);
    m_notifier->show(QString::fromLatin1(identifier), title(), body(), [self, generation](bool shown) {
        if (!self)
            return;
        if (!shown) {
            qCCritical(lcApp, "Reminder not scheduled: the notification server did not take it");
            return;
        }
        // Turned off (or moved) while the server was answering: take it back.
        if (generation != self->m_generation && !self->m_deadline)
            self->m_notifier->withdraw();
    });
    // Tomorrow at the same time, counted from the time it was due.
    m_deadline = nextOccurrence(now.addSecs(60), m_time);
    arm();
}

} // namespace corvane
