/*
 * Turns counts, review states, languages and rephrase styles into the French strings that the
 * result bodies show, and derives two heights from the glass limit. Larger labels are composed
 * from smaller ones: reviewHeader builds on corrections, and both position labels build on
 * ofCount, so a change there reaches them too. A state without wording yields an empty optional or
 * a null string.
 */
#include "results/ResultWording.h"

#include "kit/diff/WordDiff.h"
#include "kit/text/FrenchFormat.h"
#include "kit/text/TextRules.h"

#include <algorithm>

namespace corvane::ResultWording {

QString corrections(qint64 count) {
    return count == 1 ? QStringLiteral("1 correction")
                      : QString::number(count) + QStringLiteral(" corrections");
}

QString reviewHeader(qint64 changeCount) {
    return QStringLiteral("Ton texte · ") + corrections(changeCount);
}

QString characterHeader(QStringView original) {
    return QStringLiteral("Ton texte · ") + FrenchFormat::groupedNumber(text::graphemeCount(original)) +
           QStringLiteral(" caractères");
}

QString ofCount(qint64 index, qint64 count) {
    // The index is zero-based and the count is not: index 1 of 5 reads "2 sur 5".
    return QStringLiteral("%1 sur %2").arg(index + 1).arg(count);
}

QString correctionPosition(qint64 index, qint64 count) {
    return QStringLiteral("Correction ") + ofCount(index, count);
}

QString rulePosition(qint64 index, qint64 count) {
    return QStringLiteral("Règle ") + ofCount(index, count);
}

QString wordCountLabel(QStringView original, QStringView rephrased) {
    const int from = WordDiff::wordCount(original);
    const int to = WordDiff::wordCount(rephrased);
    return QString::number(from) + (from == 1 ? QStringLiteral(" mot") : QStringLiteral(" mots")) +
           QStringLiteral(" → ") + QString::number(to);
}

std::optional<DecisionLabel> decisionLabel(CorrectionReview::Decision decision) {
    switch (decision) {
    case CorrectionReview::Decision::pending:
        return std::nullopt;
    case CorrectionReview::Decision::accepted:
        return DecisionLabel{QStringLiteral("✓ Acceptée"), true};
    case CorrectionReview::Decision::ignored:
        return DecisionLabel{QStringLiteral("Ignorée"), false};
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point at
    // a new decision; this return covers a value that matches no case.
    return std::nullopt;
}

QString decisionMarkName(CorrectionReview::Decision decision) {
    return decision == CorrectionReview::Decision::accepted  ? QStringLiteral("Acceptée")
           : decision == CorrectionReview::Decision::ignored ? QStringLiteral("Ignorée")
                                                             : QString();
}

std::optional<QString> reviewLinkText(RuleStatus::Review review) {
    switch (review) {
    case RuleStatus::Review::inReviews:
        return QStringLiteral("✓ Dans tes révisions");
    case RuleStatus::Review::joinsWhenUsed:
        return QStringLiteral("Rejoindra tes révisions");
    case RuleStatus::Review::available:
        return QStringLiteral("+ Réviser plus tard");
    case RuleStatus::Review::unavailable:
        return std::nullopt;
    }
    return std::nullopt;
}

qreal listHeight(qreal maxGlassHeight) {
    // Takes 296 off the limit, then clamps: 600 gives 304, limits up to 516 give 220, and limits
    // from 766 give 470.
    return std::clamp(maxGlassHeight - 146 - 150, 220.0, 470.0);
}

qreal columnHeight(qreal maxGlassHeight) {
    // Takes off 40 less than listHeight, so the same 600 gives 344 here; the bounds are reached at
    // 476 and 726.
    return std::clamp(maxGlassHeight - 146 - 110, 220.0, 470.0);
}

QString answerName(const QString& answer, bool isWrongPick) {
    return isWrongPick ? answer + QStringLiteral(", non") : answer;
}

} // namespace corvane::ResultWording

namespace corvane::ResultWording {

QString inLanguage(const QString& caption, std::optional<Language> language) {
    // Without a language the caption comes back unchanged, with no trailing separator.
    return language ? caption + QStringLiteral(" · ") + displayName(*language).toLower() : caption;
}

QString rephraseTitle(RephraseStyle style) {
    return QStringLiteral("Reformulation · ") + title(style).toLower();
}

} // namespace corvane::ResultWording
