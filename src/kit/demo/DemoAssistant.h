#pragma once

#include "kit/engine/WritingAssisting.h"

namespace corvane {

// A writing assistant without a model, for the snapshot run: it answers the demo texts with their scripted
// results (any other text comes back unchanged) and stops where its moment says, so a session can be shown
// while the model reads, half-way through the answer, or finished. Holds no mutable state; usable from any
// thread.
class DemoAssistant final : public WritingAssisting {
public:
    enum class Moment {
        read,        // no draft; the answer only comes after an hour
        halfWritten, // one draft with the first half of the words, then the hour-long wait
        done,        // the full answer at once
    };

    explicit DemoAssistant(Moment moment) : m_moment(moment) {}

    Moment moment() const { return m_moment; }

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

    // The first half of the text's space-separated pieces (empty pieces count), joined by single spaces.
    static QString halfDraft(const QString& text);

private:
    template <typename Result>
    QCoro::Task<Result> deliver(Result full, Result draft, std::stop_token stop,
                                DraftCallback<Result> onDraft);

    Moment m_moment;
};

} // namespace corvane
