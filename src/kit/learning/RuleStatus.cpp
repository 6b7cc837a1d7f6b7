/*
 * Turns occurrence counts and dates into the short French labels of a rule's status and history.
 * Differences are counted in days of the given Calendar, not in elapsed hours. The review label
 * reads its state in order: not in reviews, then in reviews without a date, then dated.
 */
#include "kit/learning/RuleStatus.h"

#include "kit/learning/ReviewScheduler.h"

namespace corvane {

QString RuleStatus::repetitionLabel() const {
    if (occurrence < 2)
        return QStringLiteral("Nouveau");
    return QString::number(occurrence) + QStringLiteral("e fois ce mois");
}

QString RuleDetail::reviewLabel() const {
    if (!isInReviews)
        return QStringLiteral("Pas encore dans tes révisions.");
    if (!nextReview)
        return QStringLiteral("Règle acquise : sa carte est sortie de tes révisions.");
    // An overdue card gives a negative count, so it reads "aujourd'hui" like one due today.
    const qint64 days = calendar.daysBetween(today, *nextReview);
    const QString moment = days < 1    ? QStringLiteral("aujourd'hui")
                           : days == 1 ? QStringLiteral("demain")
                                       : QStringLiteral("dans ") + QString::number(days) + QStringLiteral(" jours");
    return QStringLiteral("Prochaine carte ") + moment + QStringLiteral(". Acquise après ") +
           QString::number(ReviewScheduler::streakToAcquire) + QStringLiteral(" réussites de suite.");
}

QString RelativeTime::dayLabel(const QDateTime& date, const QDateTime& now, const Calendar& calendar) {
    const qint64 days = calendar.daysBetween(date, now);
    if (days < 1)
        return QStringLiteral("Aujourd'hui");
    if (days == 1)
        return QStringLiteral("Hier");
    // The limit is 6 because a date 7 days back would bear the same weekday name as today.
    if (days <= 6) {
        static const char16_t* const names[] = {u"Dimanche", u"Lundi",    u"Mardi", u"Mercredi",
                                                u"Jeudi",    u"Vendredi", u"Samedi"};
        // The table starts on Sunday, so the weekday number must run from 1 for Sunday to 7 for
        // Saturday.
        return QString::fromUtf16(names[calendar.weekday(date) - 1]);
    }
    static const char16_t* const months[] = {u"janv.", u"févr.", u"mars", u"avr.",  u"mai",  u"juin",
                                             u"juil.", u"août",  u"sept.", u"oct.", u"nov.", u"déc."};
    const QDate local = calendar.date(date);
    return QString::number(local.day()) + QLatin1Char(' ') + QString::fromUtf16(months[local.month() - 1]);
}

} // namespace corvane
