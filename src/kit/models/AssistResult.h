#pragma once

#include "kit/models/CorrectionResult.h"
#include "kit/models/RephraseResult.h"
#include "kit/models/TranslationResult.h"
#include "kit/models/WritingMode.h"

#include <variant>

namespace corvane {

// A finished correction, translation or rephrasing.
struct AssistResult {
    std::variant<CorrectionResult, TranslationResult, RephraseResult> value;

    WritingMode mode() const;
    // original, source or original.
    QString inputText() const;
    // corrected, translation or rephrased.
    QString outputText() const;

    bool operator==(const AssistResult&) const = default;
};

// A partial result while the model streams, shown in place of the result until it arrives.
struct AssistDraft {
    std::variant<CorrectionResult, TranslationResult, RephraseResult> value;

    AssistResult result() const { return AssistResult{value}; }

    bool operator==(const AssistDraft&) const = default;
};

} // namespace corvane
