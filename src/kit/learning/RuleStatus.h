#pragma once

#include "kit/learning/Calendar.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace corvane {

// How often the rule of one explanation was broken in the last 30 days, and where it stands in the reviews.
struct RuleStatus {
    enum class Review {
        inReviews,     // its card is stored
        joinsWhenUsed, // repeated: its card is made when the correction is used
        available,     // a card can be made on request
        unavailable,   // no card can be made, or spaced repetition is off
    };

    qint64 occurrence = 1; // this time included
    Review review = Review::unavailable;

    bool isRepeated() const { return occurrence > 1; }
    // "Nouveau", or "3e fois ce mois".
    QString repetitionLabel() const;

    bool operator==(const RuleStatus&) const = default;
};

// The history of one rule: its last occurrences and its review card.
struct RuleDetail {
    struct PastMistake {
        QUuid id;
        QString dayLabel;
        QString wrong;
        QString right;
        bool operator==(const PastMistake&) const = default;
    };

    QList<PastMistake> history; // at most 3, newest first
    bool isInReviews = false;
    std::optional<QDateTime> nextReview; // while the card is still being learned
    QDateTime today;
    Calendar calendar{QTimeZone::utc()};

    // "Pas encore dans tes révisions.", "Règle acquise : …", or "Prochaine carte demain. Acquise après 3 …".
    QString reviewLabel() const;

    // `today` and `calendar` are not compared.
    bool operator==(const RuleDetail& other) const {
        return history == other.history && isInReviews == other.isInReviews && nextReview == other.nextReview;
    }
};

namespace RelativeTime {
// "Aujourd'hui", "Hier", a weekday name for 2 to 6 days back, else "3 févr.".
QString dayLabel(const QDateTime& date, const QDateTime& now, const Calendar& calendar);
} // namespace RelativeTime

} // namespace corvane
