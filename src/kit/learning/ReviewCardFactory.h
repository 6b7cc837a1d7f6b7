#pragma once

#include "kit/learning/Calendar.h"
#include "kit/learning/ReviewCard.h"
#include "kit/models/CorrectionResult.h"
#include "kit/models/RephraseResult.h"
#include "kit/models/TranslationResult.h"

#include <QRandomGenerator>

namespace corvane::ReviewCardFactory {

// Cloze cards made from a finished result: a sentence of the result with a gap, the answer among two or
// three options (shuffled with the caller's generator) and a French reason for each wrong option. A new
// card is in box 1, due at the start of the next day. What cannot become a card is left out.

// One card per explanation that can become one, in order.
QList<ReviewCard> cards(const CorrectionResult& correction, const QDateTime& now, const Calendar& calendar,
                        QRandomGenerator& random);
// One card per note whose emphasised term appears in the translation; decoys come from the other notes'
// terms, then from the known answers. With a note index, at most that note's card.
QList<ReviewCard> cards(const TranslationResult& translation, const QStringList& knownAnswers,
                        std::optional<qsizetype> onlyNote, const QDateTime& now, const Calendar& calendar,
                        QRandomGenerator& random);
// The card of one note's rewrite, or none.
QList<ReviewCard> cards(const RephraseResult& rephrase, qsizetype onlyNote, const QDateTime& now,
                        const Calendar& calendar, QRandomGenerator& random);

// `right` is not empty, has a decoy, and appears as whole words in the corrected text.
bool canMakeCard(const Explanation& explanation, const QString& corrected);
// The key of the card the explanation would make (it does not check the decoys), or none.
std::optional<QString> fingerprint(const Explanation& explanation, const CorrectionResult& correction);

inline const QString& notExpectedHere() {
    static const QString text = QStringLiteral("Ce n'est pas la forme attendue ici.");
    return text;
}

} // namespace corvane::ReviewCardFactory
