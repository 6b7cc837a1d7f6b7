#pragma once

#include "kit/engine/AssistContext.h"
#include "kit/models/CorrectionResult.h"
#include "kit/models/RephraseResult.h"
#include "kit/models/TranslationResult.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

namespace corvane {

// Receives each new draft while the model streams; may be invoked from any thread, and is awaited.
template <typename Result> using DraftCallback = std::function<QCoro::Task<>(Result draft)>;

// The one door to the engine. First passes (correct, translate, rephrase) are interactive and may stream
// drafts; second passes (explain, notes) run in the background. Cancellation: `stop`, surfacing as Cancelled.
class WritingAssisting {
public:
    virtual ~WritingAssisting() = default;

    virtual QCoro::Task<CorrectionResult> correct(QString text, AssistContext context, std::stop_token stop,
                                                  DraftCallback<CorrectionResult> onDraft = {}) = 0;
    virtual QCoro::Task<QList<Explanation>> explain(CorrectionResult result, AssistContext context,
                                                    std::stop_token stop) = 0;
    virtual QCoro::Task<TranslationResult> translate(QString text, std::optional<Language> from, Language to,
                                                     Tone tone, AssistContext context, std::stop_token stop,
                                                     DraftCallback<TranslationResult> onDraft = {}) = 0;
    virtual QCoro::Task<RephraseResult> rephrase(QString text, RephraseStyle style, AssistContext context,
                                                 std::stop_token stop,
                                                 DraftCallback<RephraseResult> onDraft = {}) = 0;
    virtual QCoro::Task<QList<LearningNote>> notes(TranslationResult result, AssistContext context,
                                                   std::stop_token stop) = 0;
    virtual QCoro::Task<QList<LearningNote>> notes(RephraseResult result, AssistContext context,
                                                   std::stop_token stop) = 0;
};

} // namespace corvane
