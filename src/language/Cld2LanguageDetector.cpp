/*
 * Runs CLD2 over the text's UTF-8 form and turns its three result slots into scored language
 * codes.
 */
#include "language/Cld2LanguageDetector.h"

#include <cld2/public/compact_lang_det.h>
#include <climits>

namespace corvane {

QList<LanguageHypothesis> Cld2LanguageRecognizer::hypotheses(QStringView text) const {
    const QByteArray utf8 = text.toUtf8();
    // The length is passed as an int, so a longer buffer is turned down before the cast.
    if (utf8.isEmpty() || utf8.size() > INT_MAX)
        return {};
    CLD2::Language language3[3];
    int percent3[3] = {0, 0, 0};
    double normalizedScore3[3] = {0, 0, 0};
    int textBytes = 0;
    bool isReliable = false;
    int validPrefixBytes = 0;
    // Best effort: the selections are often a few words long, below CLD2's usual threshold.
    CLD2::ExtDetectLanguageSummaryCheckUTF8(utf8.constData(), int(utf8.size()), true, nullptr,
                                            CLD2::kCLDFlagBestEffort, language3, percent3, normalizedScore3,
                                            nullptr, &textBytes, &isReliable, &validPrefixBytes);
    QList<LanguageHypothesis> out;
    // Unknown or zero-share slots are dropped, leaving three entries at most and possibly none.
    // Scores are whole percentages, 80.0 rather than 0.8; isReliable plays no part.
    for (int i = 0; i < 3; ++i)
        if (language3[i] != CLD2::UNKNOWN_LANGUAGE && percent3[i] > 0)
            out.append({QString::fromLatin1(CLD2::LanguageCode(language3[i])), double(percent3[i])});
    return out;
}

} // namespace corvane
