#pragma once

#include "kit/learning/RuleStatus.h"
#include "kit/models/Language.h"
#include "kit/models/RephraseStyle.h"
#include "kit/session/CorrectionReview.h"

#include <QString>
#include <optional>

namespace corvane::ResultWording {

// The texts, counts and sizes of the result bodies that need no display. Pure functions; any thread.

// "1 correction", "0 corrections", "12 corrections".
QString corrections(qint64 count);
// "Ton texte · 3 corrections": the compact review's header counts the changes.
QString reviewHeader(qint64 changeCount);
// "Ton texte · 1 234 caractères": user-perceived characters of the corrected text.
QString characterHeader(QStringView original);
// "2 sur 5", 1-based.
QString ofCount(qint64 index, qint64 count);
// "Correction 2 sur 5", "Règle 1 sur 3".
QString correctionPosition(qint64 index, qint64 count);
QString rulePosition(qint64 index, qint64 count);

// "12 mots → 9": only the first count takes the noun, and 0 is plural.
QString wordCountLabel(QStringView original, QStringView rephrased);

// Under the decided change's card: nothing while pending.
struct DecisionLabel {
    QString text;
    bool isSuccess = false; // success colour, else the label colour
    bool operator==(const DecisionLabel&) const = default;
};
std::optional<DecisionLabel> decisionLabel(CorrectionReview::Decision decision);
// The accessibility label of a decided row's mark.
QString decisionMarkName(CorrectionReview::Decision decision);

// How a rule or a note stands in the reviews, as its status link says it; none draws nothing.
std::optional<QString> reviewLinkText(RuleStatus::Review review);

// The wide review's list and the wide rewrite's columns, from the panel's glass height limit.
qreal listHeight(qreal maxGlassHeight);
qreal columnHeight(qreal maxGlassHeight);

// The answer button's accessibility label: the answer, with ", non" after a wrong pick.
QString answerName(const QString& answer, bool isWrongPick);

} // namespace corvane::ResultWording

namespace corvane::ResultWording {
// "Traduction · anglais": a caption followed by the lower-case French name of the language.
QString inLanguage(const QString& caption, std::optional<Language> language);
// "Reformulation · plus chaleureux".
QString rephraseTitle(RephraseStyle style);
} // namespace corvane::ResultWording
