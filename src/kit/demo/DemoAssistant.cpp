/*
 * Plays the assistant with fixed demo content instead of a model. Corrections and translations are
 * looked up by the input text, a rephrasing is one constant sentence, and all three pass through
 * deliver(), where the chosen moment decides whether the answer comes at once or stays pending,
 * with or without a draft. Explanations and notes skip that step and return immediately.
 */
#include "kit/demo/DemoAssistant.h"

#include "kit/app/CorvaneError.h"
#include "kit/async/AsyncEvent.h"
#include "kit/demo/DemoData.h"

#include <QTimer>
#include <memory>

namespace corvane {

namespace {

const QString& rephrased() {
    static const QString text = QStringLiteral("Could you send me the report when you get a chance?");
    return text;
}

// An hour on the monotonic clock, or Cancelled as soon as `stop` is requested.
QCoro::Task<void> hourLongWait(std::stop_token stop) {
    auto elapsed = std::make_shared<AsyncEvent>();
    // The timer's callback shares ownership of the event, so it can still fire after a cancelled
    // wait has ended. The wait needs a running event loop on this thread.
    QTimer::singleShot(std::chrono::hours(1), Qt::PreciseTimer, [elapsed] { elapsed->set(); });
    if (!co_await elapsed->wait(stop))
        throw Cancelled();
}

} // namespace

// Keeps the first half of the words, rounded down: the 11 words of the rephrased sentence give 5,
// "Could you send me the". A single word gives an empty draft.
QString DemoAssistant::halfDraft(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char(' '));
    return pieces.first(pieces.size() / 2).join(QLatin1Char(' '));
}

template <typename Result>
QCoro::Task<Result> DemoAssistant::deliver(Result full, Result draft, std::stop_token stop,
                                           DraftCallback<Result> onDraft) {
    if (m_moment == Moment::done)
        co_return full;
    // Without a callback the half-written moment behaves like the plain waiting one. The callback
    // is awaited, so the draft has been handled before the long wait starts.
    if (m_moment == Moment::halfWritten && onDraft)
        co_await onDraft(std::move(draft));
    // Holds the unfinished state on screen until the caller requests stop, which leaves through
    // Cancelled; the full result follows only if the hour runs out.
    co_await hourLongWait(stop);
    co_return full;
}

QCoro::Task<CorrectionResult> DemoAssistant::correct(QString text, AssistContext, std::stop_token stop,
                                                     DraftCallback<CorrectionResult> onDraft) {
    // A text outside the demo data comes back unchanged, as it also does in translate().
    const QString corrected = DemoData::corrections().value(text, text);
    CorrectionResult full(text, corrected, Language::english, {});
    CorrectionResult draft = CorrectionResult::draft(text, halfDraft(corrected), Language::english);
    co_return co_await deliver(std::move(full), std::move(draft), stop, std::move(onDraft));
}

QCoro::Task<QList<Explanation>> DemoAssistant::explain(CorrectionResult result, AssistContext,
                                                       std::stop_token) {
    // Looked up by the original text, not the corrected one; an unknown original gives an empty
    // list.
    co_return DemoData::explanations().value(result.original);
}

QCoro::Task<TranslationResult> DemoAssistant::translate(QString text, std::optional<Language>, Language,
                                                        Tone tone, AssistContext, std::stop_token stop,
                                                        DraftCallback<TranslationResult> onDraft) {
    // Reports French to English whatever languages were asked for; the tone is passed through.
    TranslationResult full{
        text, DemoData::translations().value(text, text), Language::french, Language::english, tone, {}};
    // A copy of the full result with just the translated text cut, so the other fields do not
    // change between draft and answer. rephrase() does the same.
    TranslationResult draft = full;
    draft.translation = halfDraft(full.translation);
    co_return co_await deliver(std::move(full), std::move(draft), stop, std::move(onDraft));
}

QCoro::Task<RephraseResult> DemoAssistant::rephrase(QString text, RephraseStyle style, AssistContext,
                                                    std::stop_token stop,
                                                    DraftCallback<RephraseResult> onDraft) {
    // The sentence does not depend on the input text or the style, which are merely carried into
    // the result.
    RephraseResult full{text, rephrased(), Language::english, style, {}};
    RephraseResult draft = full;
    draft.rephrased = halfDraft(full.rephrased);
    co_return co_await deliver(std::move(full), std::move(draft), stop, std::move(onDraft));
}

// The notes are the same for whatever result is passed in, and so are those of the overload below.
QCoro::Task<QList<LearningNote>> DemoAssistant::notes(TranslationResult, AssistContext, std::stop_token) {
    co_return QList<LearningNote>{
        {QString::fromUtf8("décaler"),
         QStringLiteral("**move** (neutre), **reschedule** (pro), **push back** (vers plus tard)."),
         std::nullopt},
        {QStringLiteral("je suis pas dispo"),
         QString::fromUtf8("Registre familier. En contexte pro, préfère **I won't be available**."),
         std::nullopt},
    };
}

QCoro::Task<QList<LearningNote>> DemoAssistant::notes(RephraseResult, AssistContext, std::stop_token) {
    // The last value of each note is a fragment of the sentence in rephrased(); change that
    // sentence and these no longer match it.
    co_return QList<LearningNote>{
        {QStringLiteral("I wanted to ask if maybe you could"),
         QString::fromUtf8(
             "Trois précautions empilées affaiblissent la demande. **Could you** reste poli et va droit "
             "au but."),
         QStringLiteral("Could you")},
        {QStringLiteral("when you have time"),
         QString::fromUtf8("La tournure naturelle à l'écrit professionnel."),
         QStringLiteral("when you get a chance")},
    };
}

} // namespace corvane
