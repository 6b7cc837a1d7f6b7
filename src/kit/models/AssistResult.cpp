/*
 * Gives uniform access to the mode, input and output of a result, whichever of the three kinds it
 * holds. Each accessor visits the variant with one lambda per kind.
 */
#include "kit/models/AssistResult.h"

namespace corvane {

namespace {
// Merges the lambdas into one visitor by inheriting their call operators. A kind added to the
// variant without a matching lambda stops the build instead of failing at run time.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
} // namespace

WritingMode AssistResult::mode() const {
    return std::visit(Overloaded{[](const CorrectionResult&) { return WritingMode::correct; },
                                 [](const TranslationResult&) { return WritingMode::translate; },
                                 [](const RephraseResult&) { return WritingMode::rephrase; }},
                      value);
}

QString AssistResult::inputText() const {
    return std::visit(Overloaded{[](const CorrectionResult& r) { return r.original; },
                                 [](const TranslationResult& r) { return r.source; },
                                 [](const RephraseResult& r) { return r.original; }},
                      value);
}

QString AssistResult::outputText() const {
    return std::visit(Overloaded{[](const CorrectionResult& r) { return r.corrected; },
                                 [](const TranslationResult& r) { return r.translation; },
                                 [](const RephraseResult& r) { return r.rephrased; }},
                      value);
}

} // namespace corvane
