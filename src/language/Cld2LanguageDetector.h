#pragma once

#include "kit/engine/LanguageDetecting.h"

namespace corvane {

// CLD2's top three guesses, scored by the share of the text's bytes each language covers. Stateless:
// every call stands alone, from any thread.
class Cld2LanguageRecognizer : public LanguageRecognizer {
public:
    QList<LanguageHypothesis> hypotheses(QStringView text) const override;
};

// The live detector: CLD2 constrained to the five languages, accepted from a renormalised share of 0.5.
class Cld2LanguageDetector : public ConstrainedLanguageDetector {
public:
    Cld2LanguageDetector() : ConstrainedLanguageDetector(std::make_shared<Cld2LanguageRecognizer>()) {}
};

} // namespace corvane
