/*
 * Adds up the scores per supported language and picks the largest, leaving other languages out of
 * the total so that they do not lower its share.
 */
#include "kit/engine/LanguageDetecting.h"

#include <array>

namespace corvane {

std::optional<Language> acceptedLanguage(const QList<LanguageHypothesis>& hypotheses) {
    const auto languages = allCases<Language>();
    std::array<double, languages.size()> scores{};
    double total = 0;
    for (const LanguageHypothesis& h : hypotheses) {
        if (!(h.score > 0))
            continue;
        const auto language = fromRawValue<Language>(h.code.left(2).toLower());
        // A tag such as "fr-CA" counts for its first two letters; a longer code such as "fra" is
        // skipped.
        if (!language || (h.code.size() > 2 && h.code[2].isLetterOrNumber()))
            continue;
        scores[caseIndex(*language)] += h.score;
        total += h.score;
    }
    if (!(total > 0))
        return std::nullopt;
    std::size_t best = 0;
    for (std::size_t i = 1; i < scores.size(); ++i)
        if (scores[i] > scores[best])
            best = i;
    if (scores[best] / total < 0.5)
        return std::nullopt;
    return languages[best];
}

} // namespace corvane
