/*
 * Runs each writing request as a coroutine: settle the text and language, build a prompt, await
 * the engine, then parse the reply on a worker. Correct, translate and rephrase validate their
 * text first and can stream: drafting turns the caller's callback into a partial callback that
 * reads the text so far, drops repeats through a shared ShownDraft and awaits the caller. Explain
 * and both notes overloads start from an earlier result, so they skip validation and detection.
 * The engine and detector are the only members, set at construction and copied into locals or
 * captures before they are awaited.
 */
#include "kit/engine/WritingAssistant.h"

#include "kit/app/CorvaneError.h"
#include "kit/diff/WordDiff.h"
#include "kit/engine/PrioritizingEngine.h"
#include "kit/engine/PromptBuilder.h"
#include "kit/engine/ResponseParser.h"
#include "kit/text/TextRules.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

#include <mutex>

namespace corvane {

namespace {

// The last draft text shown for one streamed request; a draft is never published twice in a row.
class ShownDraft {
public:
    // Compares and stores under one lock, so two partials that yield the same text cannot both be
    // told it is new. The lock ends with this call and is never held across an await.
    bool replace(const QString& text) {
        std::lock_guard lock(m_mutex);
        if (m_text && *m_text == text)
            return false;
        m_text = text;
        return true;
    }

private:
    std::mutex m_mutex;
    // Empty until the first draft, which keeps "nothing shown yet" distinct from an empty draft.
    std::optional<QString> m_text;
};

using DraftReader = std::function<std::optional<QString>(const QString&)>;

// Detection and reply parsing can take milliseconds on a long text: they run on a worker so that the
// caller's (GUI) thread keeps painting, and the caller awaits them in order.
template <typename Work> auto offThread(Work work) -> QCoro::Task<std::invoke_result_t<Work>> {
    // The work outlives the caller's stack frame, so it must own what it reads: the lambdas passed
    // here capture by value.
    co_return co_await QtConcurrent::run(std::move(work));
}

template <typename Result>
QCoro::Task<> publishDraft(QString partial, std::shared_ptr<ShownDraft> shown, DraftReader read,
                           std::function<Result(const QString&)> make, DraftCallback<Result> onDraft) {
    // The whole partial is read again each time, since it holds all the text so far and not just
    // the newest piece.
    const auto text = co_await offThread([read, partial] { return read(partial); });
    // No draft can be read yet, or it equals the last one, as when new tokens add nothing visible.
    // The text is recorded before the callback runs, so it counts as shown even if the callback
    // throws.
    if (!text || !shown->replace(*text))
        co_return;
    co_await onDraft(make(*text));
}

template <typename Result>
PartialCallback drafting(DraftCallback<Result> onDraft, DraftReader read,
                         std::function<Result(const QString&)> make) {
    // Without a draft callback the engine gets an empty partial callback, and no partial is
    // parsed.
    if (!onDraft)
        return {};
    // One per request, shared by all its partials; a fresh one inside the closure would forget the
    // previous draft.
    auto shown = std::make_shared<ShownDraft>();
    // The coroutine takes copies, so it never depends on this closure staying alive.
    return [shown, read, make, onDraft](QString partial) {
        return publishDraft<Result>(std::move(partial), shown, read, make, onDraft);
    };
}

} // namespace

WritingAssistant::WritingAssistant(std::shared_ptr<TextGenerationEngine> engine,
                                   std::shared_ptr<const LanguageDetecting> detector)
    : m_engine(std::move(engine)), m_detector(std::move(detector)) {}

std::shared_ptr<WritingAssistant>
WritingAssistant::prioritizing(std::shared_ptr<TextGenerationEngine> base,
                               std::shared_ptr<const LanguageDetecting> detector) {
    // Each call wraps the base in its own PrioritizingEngine, so requests are ordered together
    // only when they go through the same assistant.
    return std::make_shared<WritingAssistant>(std::make_shared<PrioritizingEngine>(std::move(base)),
                                              std::move(detector));
}

void WritingAssistant::validate(const QString& text) {
    if (text::isBlank(text))
        throw CorvaneError::emptySelection();
    // Exactly 4000 graphemes pass and 4001 throw. An emoji built from several code units counts
    // once.
    if (text::graphemeCount(text) > maxCharacters)
        throw CorvaneError::selectionTooLong(maxCharacters);
}

// Never returns the source. English to English with a French native gives French; if the native is
// English too, the last line still gives French, and an all-French call gives English.
Language WritingAssistant::resolvedTarget(Language source, Language to, Language native) {
    if (to != source)
        return to;
    if (native != source)
        return native;
    return source == Language::english ? Language::french : Language::english;
}

QCoro::Task<std::optional<Language>> WritingAssistant::detect(const QString& text) const {
    if (!m_detector)
        co_return std::nullopt;
    // The worker holds its own reference to the detector and its own copy of the text, so neither
    // depends on this object or the caller's string.
    co_return co_await offThread([detector = m_detector, text] { return detector->detect(text); });
}

QCoro::Task<> WritingAssistant::prepareCorrections(std::vector<Language> languages, AssistContext context,
                                                   std::stop_token stop) {
    // Copied before the first await, so the loop no longer needs this object.
    auto engine = m_engine;
    for (const Language language : languages) {
        // The text is left out of the stored prefix, so any stands for the user's.
        GenerationRequest request = PromptBuilder::correction(QStringLiteral("~"), language, context);
        request.priority = GenerationPriority::background;
        // One language at a time. An exception, Cancelled included, leaves the loop and the
        // remaining languages are not prepared.
        co_await engine->preparePrefix(std::move(request), stop);
    }
}

QCoro::Task<CorrectionResult> WritingAssistant::correct(QString text, AssistContext context,
                                                        std::stop_token stop,
                                                        DraftCallback<CorrectionResult> onDraft) {
    // Comes first so that blank or oversized text reaches neither the detector nor the engine.
    validate(text);
    const auto detected = co_await detect(text);
    // The result needs a definite language, so an undetected one falls back to the native
    // language. The prompt below gets the optional itself and can tell the two cases apart.
    const Language language = detected.value_or(context.nativeLanguage);
    // This object must live until detection is done; from here on only locals are used.
    auto engine = m_engine;
    const GenerationRequest request = PromptBuilder::correction(text, detected, context);
    PartialCallback onPartial = drafting<CorrectionResult>(
        std::move(onDraft),
        [text](const QString& partial) { return ResponseParser::correctionDraft(partial, text); },
        [text, language](const QString& draft) { return CorrectionResult::draft(text, draft, language); });
    const GenerationOutput output = co_await engine->generate(request, stop, std::move(onPartial));
    co_return co_await offThread([output, text, language] { return ResponseParser::correction(output.text, text, language); });
}

QCoro::Task<QList<Explanation>> WritingAssistant::explain(CorrectionResult result, AssistContext context,
                                                          std::stop_token stop) {
    const QList<ChangeHunk> hunks = WordDiff::hunks(result.original, result.corrected);
    // Identical texts leave nothing to explain, so the engine is not called.
    if (hunks.isEmpty())
        co_return QList<Explanation>{};
    auto engine = m_engine;
    const GenerationRequest request =
        PromptBuilder::explanations(result.original, result.corrected, hunks, result.language, context);
    const GenerationOutput output = co_await engine->generate(request, stop);
    // The parser gets the same hunks the prompt was built from, so the reply is matched against
    // the same list of changes.
    co_return co_await offThread([output, result, hunks] {
        return ResponseParser::explanations(output.text, result.original, result.corrected, hunks);
    });
}

QCoro::Task<TranslationResult> WritingAssistant::translate(QString text, std::optional<Language> from,
                                                           Language to, Tone tone, AssistContext context,
                                                           std::stop_token stop,
                                                           DraftCallback<TranslationResult> onDraft) {
    validate(text);
    // A language given by the caller skips detection altogether.
    const Language source = from ? *from : (co_await detect(text)).value_or(context.nativeLanguage);
    // Resolved before the prompt is built, so the prompt, the drafts and the final result all
    // carry the same target.
    const Language target = resolvedTarget(source, to, context.nativeLanguage);
    auto engine = m_engine;
    const GenerationRequest request = PromptBuilder::translation(text, source, target, tone, context);
    PartialCallback onPartial = drafting<TranslationResult>(
        std::move(onDraft),
        [text](const QString& partial) { return ResponseParser::translationDraft(partial, text); },
        [text, source, target, tone](const QString& draft) {
            return TranslationResult{text, draft, source, target, tone, {}};
        });
    const GenerationOutput output = co_await engine->generate(request, stop, std::move(onPartial));
    co_return co_await offThread(
        [output, text, source, target, tone] { return ResponseParser::translation(output.text, text, source, target, tone); });
}

QCoro::Task<RephraseResult> WritingAssistant::rephrase(QString text, RephraseStyle style,
                                                       AssistContext context, std::stop_token stop,
                                                       DraftCallback<RephraseResult> onDraft) {
    validate(text);
    const auto detected = co_await detect(text);
    const Language language = detected.value_or(context.nativeLanguage);
    auto engine = m_engine;
    const GenerationRequest request = PromptBuilder::rephrase(text, detected, style, context);
    PartialCallback onPartial = drafting<RephraseResult>(
        std::move(onDraft),
        [text](const QString& partial) { return ResponseParser::rephraseDraft(partial, text); },
        [text, language, style](const QString& draft) {
            // A draft has the same shape as the final result, with its last field left empty until
            // the full reply is parsed.
            return RephraseResult{text, draft, language, style, {}};
        });
    const GenerationOutput output = co_await engine->generate(request, stop, std::move(onPartial));
    co_return co_await offThread([output, text, language, style] { return ResponseParser::rephrase(output.text, text, language, style); });
}

QCoro::Task<QList<LearningNote>> WritingAssistant::notes(TranslationResult result, AssistContext context,
                                                         std::stop_token stop) {
    auto engine = m_engine;
    const GenerationRequest request = PromptBuilder::translationNotes(
        result.source, result.translation, result.sourceLanguage, result.targetLanguage, context);
    const GenerationOutput output = co_await engine->generate(request, stop);
    // Only the reply text is needed here, so the result is not copied to the worker.
    co_return co_await offThread([output] { return ResponseParser::notes(output.text); });
}

QCoro::Task<QList<LearningNote>> WritingAssistant::notes(RephraseResult result, AssistContext context,
                                                         std::stop_token stop) {
    auto engine = m_engine;
    const GenerationRequest request =
        PromptBuilder::rephraseNotes(result.original, result.rephrased, result.language, context);
    const GenerationOutput output = co_await engine->generate(request, stop);
    co_return co_await offThread([output] { return ResponseParser::notes(output.text); });
}

} // namespace corvane
