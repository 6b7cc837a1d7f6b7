#pragma once

#include "kit/models/Language.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QUuid>

namespace corvane {

// One spaced-repetition cloze card: a sentence written correctly, the answer its gap hides and the
// options offered. Box, due date, lapses and last review change when the card is answered.
struct ReviewCard {
    QUuid id;
    QDateTime createdAt;
    QDateTime sourceDate;
    Language language = Language::english;
    QString sentence;
    QString answer;
    QStringList options;
    QString explanation;
    QMap<QString, QString> rationales; // why an option (by its exact text) is not the expected form
    qint64 box = 1;                    // 1 to 6
    QDateTime dueDate;
    qint64 lapses = 0;
    std::optional<QDateTime> lastReviewedAt;

    // The sentence cut around the first whole-word occurrence of the answer.
    struct Cloze {
        QString before;
        QString after;
        bool operator==(const Cloze&) const = default;
    };

    bool operator==(const ReviewCard&) const = default;

    Cloze cloze() const;
    // Boxes 4 to 6: the card has left the reviews.
    bool isAcquired() const { return box > 3; }
    // Identifies a card when duplicates are left out: language code, "|", sentence, "|", answer.
    QString key() const { return cardKey(language, sentence, answer); }
    static QString cardKey(Language language, const QString& sentence, const QString& answer);

    QJsonObject toJson() const;
    static std::optional<ReviewCard> fromJson(const QJsonObject& object);
};

} // namespace corvane
