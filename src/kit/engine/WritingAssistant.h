#pragma once

#include "kit/engine/LanguageDetecting.h"
#include "kit/engine/TextGenerationEngine.h"
#include "kit/engine/WritingAssisting.h"

#include <memory>
#include <vector>

namespace corvane {

// Validates the text, finds its language, builds the request, runs it on the engine (drafts while it
// streams) and parses the reply. Holds no state between calls, logs nothing, and passes every engine
// failure on unchanged. Callable from any thread with an event loop: language detection and reply parsing
// run on the global thread pool and are awaited, so the caller's thread stays free while they run; drafts
// and results are delivered on the caller's thread, in order.
class WritingAssistant final : public WritingAssisting {
public:
    // The most characters (grapheme clusters, counted before trimming) one text may have.
    static constexpr int maxCharacters = 4000;

    WritingAssistant(std::shared_ptr<TextGenerationEngine> engine,
                     std::shared_ptr<const LanguageDetecting> detector);

    // The application's shape: the assistant over a new PrioritizingEngine over `base`.
    static std::shared_ptr<WritingAssistant> prioritizing(std::shared_ptr<TextGenerationEngine> base,
                                                          std::shared_ptr<const LanguageDetecting> detector);

    // Throws CorvaneError::emptySelection or selectionTooLong(4000).
    static void validate(const QString& text);
    // When the target equals the source: the native language, or French/English when that is the source too.
    static Language resolvedTarget(Language source, Language to, Language native);

    QCoro::Task<CorrectionResult> correct(QString text, AssistContext context, std::stop_token stop,
                                          DraftCallback<CorrectionResult> onDraft = {}) override;
    QCoro::Task<QList<Explanation>> explain(CorrectionResult result, AssistContext context,
                                            std::stop_token stop) override;
    QCoro::Task<TranslationResult> translate(QString text, std::optional<Language> from, Language to,
                                             Tone tone, AssistContext context, std::stop_token stop,
                                             DraftCallback<TranslationResult> onDraft = {}) override;
    QCoro::Task<RephraseResult> rephrase(QString text, RephraseStyle style, AssistContext context,
                                         std::stop_token stop,
                                         DraftCallback<RephraseResult> onDraft = {}) override;
    QCoro::Task<QList<LearningNote>> notes(TranslationResult result, AssistContext context,
                                           std::stop_token stop) override;
    QCoro::Task<QList<LearningNote>> notes(RephraseResult result, AssistContext context,
                                           std::stop_token stop) override;

    // Reads the system prompt of a correction of a text in each language into the engine's stored
    // prefixes, one language after the other, as background work.
    QCoro::Task<> prepareCorrections(std::vector<Language> languages, AssistContext context,
                                     std::stop_token stop);

private:
    QCoro::Task<std::optional<Language>> detect(const QString& text) const;

    std::shared_ptr<TextGenerationEngine> m_engine;
    std::shared_ptr<const LanguageDetecting> m_detector;
};

} // namespace corvane
