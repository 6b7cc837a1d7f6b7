/*
 * Runs chat requests on a local model: coroutines await the shared load, queue a blocking job on
 * the worker pool and await its future. The job enters the model's exclusive section, turns the
 * prompt into tokens, starts from a stored or fresh set of caches, reads all but the tail in
 * chunks and lets the model generate from there. Text flows back through a handoff while the job
 * runs. The caches must match the leading tokens of the prompt exactly, so stored ones are copied
 * before use. The mutex covers only looking at or swapping the shared pointers.
 */
#include "inference/CpuTextEngine.h"

#include "inference/PartialHandoff.h"
#include "kit/app/CorvaneError.h"
#include "kit/app/Log.h"

#include <QCoroFuture>
#include <QtConcurrent>
#include <algorithm>
#include <chrono>

namespace corvane {

namespace {

using Clock = std::chrono::steady_clock;
using TextSink = std::function<bool(const QString&)>;

// Only the token limit, the temperature and whether to draft come from the request; the other
// settings are the same for every generation.
lm::GenerateParameters parametersFor(const GenerationRequest& request) {
    lm::GenerateParameters parameters;
    parameters.maxTokens = int(request.maxTokens);
    parameters.temperature = float(request.temperature);
    parameters.topP = 1.0f;
    parameters.topK = 0;
    parameters.minP = 0.0f;
    parameters.repetitionPenalty = 1.05f;
    parameters.repetitionContextSize = 20;
    parameters.prefillStep = 512;
    // A reply that mostly copies the prompt verifies tokens copied from it with each pass; for others (a
    // translation, the second passes) drafts are mostly wrong and a pass over several tokens costs more.
    parameters.draftTokens = request.copiesPrompt ? int(CpuTextEngine::draftTokens) : 0;
    return parameters;
}

// A cancellation stays one; any other failure becomes generationFailed with its description.
[[noreturn]] void throwAsGenerationFailure(std::exception_ptr error) {
    // Rethrowing is the way to sort an exception_ptr by type. Cancelled is caught ahead of the
    // wider handlers, so a cancellation is not reported as a failure.
    try {
        std::rethrow_exception(error);
    } catch (const Cancelled&) {
        throw Cancelled();
    } catch (const CorvaneError& failure) {
        // An error that has the right kind already passes unchanged. generate() relies on this: it
        // sends job errors through here a second time, and they must not be wrapped twice.
        if (failure.kind() == CorvaneError::Kind::generationFailed) {
            throw;
        }
        throw CorvaneError::generationFailed(failure.userMessage());
    } catch (const std::exception& failure) {
        throw CorvaneError::generationFailed(QString::fromUtf8(failure.what()));
    } catch (...) {
        throw CorvaneError::generationFailed(QStringLiteral("unknown failure"));
    }
}

// Reads the tokens into the caches in chunks, stopping before the next chunk once cancelled.
void readInto(LoadedModel& model, std::span<const int32_t> tokens, ModelCaches& caches,
              std::stop_token stop) {
    // 150 tokens are read as 64, 64 and 22. An empty span reads nothing and does not look at
    // `stop`.
    for (size_t start = 0; start < tokens.size(); start += size_t(CpuTextEngine::chunkSize)) {
        if (stop.stop_requested()) {
            throw Cancelled();
        }
        model.forward(
            tokens.subspan(start, std::min(tokens.size() - start, size_t(CpuTextEngine::chunkSize))), caches);
    }
}

// `reused` is either 0 or equal to `read`: caches are taken whole from the store or filled here.
// Fresh caches leave both at 0.
struct StartingPoint {
    std::unique_ptr<ModelCaches> caches;
    int64_t read = 0;   // leading tokens already in the caches
    int64_t reused = 0; // of those, the ones taken from the store
};

// Has three outcomes: a copy of the stored prefix, fresh caches with the shared prefix read into
// them and stored, or empty caches when there is no store or too little to share. Call it inside
// the exclusive section, since it may run the model.
StartingPoint startingPoint(const std::vector<int32_t>& tokens, const GenerationRequest& request,
                            PromptPrefixStore* prefixes, LoadedModel& model, std::stop_token stop) {
    if (!prefixes) {
        return {model.newCaches()};
    }
    // The entry must be strictly shorter than the prompt, which leaves at least one token to
    // generate from. The size test also has to come first, because std::equal is given no end for
    // the prompt and would read past it.
    if (auto entry = prefixes->entry(request.system);
        entry && entry->tokens.size() < tokens.size() &&
        std::equal(entry->tokens.begin(), entry->tokens.end(), tokens.begin())) {
        const auto count = int64_t(entry->tokens.size());
        // The generation goes on writing to its caches, so it gets a copy and the stored ones stay
        // at the length of the prefix.
        return {entry->caches->copy(), count, count};
    }
    // The probe has the same system prompt with a different user text, so the leading tokens both
    // share are those that do not depend on the user's words. If the two agree on their first 40
    // tokens, those 40 are stored.
    const std::vector<int32_t> probe = model.chatTokens(request.system.toStdString(), "~");
    const int64_t shared = PromptPrefix::sharedLength(tokens, probe);
    if (shared < CpuTextEngine::minimumSharedPrefix) {
        return {model.newCaches()};
    }
    auto caches = model.newCaches();
    // Exactly the shared tokens are read, so the caches match the tokens stored with them. A
    // cancellation throws before store(), and a half-read prefix is not kept.
    readInto(model, std::span(tokens).first(size_t(shared)), *caches, stop);
    prefixes->store(PromptPrefixStore::Entry(std::vector<int32_t>(tokens.begin(), tokens.begin() + shared),
                                             std::shared_ptr<const ModelCaches>(caches->copy())),
                    request.system);
    // `reused` stays 0 because these tokens were computed in this call; preparePrefix() uses that
    // to tell a new prefix from one found in the store.
    return {std::move(caches), shared, 0};
}

// One generation, blocking, inside the model's exclusive section.
GenerationOutput run(LoadedModel& model, const GenerationRequest& request, PromptPrefixStore* prefixes,
                     const TextSink& onText, std::stop_token stop) {
    GenerationOutput output;
    model.exclusive([&] {
        // The job may have waited behind another one for the exclusive section, so a request
        // cancelled meanwhile ends before any work.
        if (stop.stop_requested()) {
            throw Cancelled();
        }
        const lm::GenerateParameters parameters = parametersFor(request);
        const std::vector<int32_t> tokens =
            model.chatTokens(request.system.toStdString(), request.user.toStdString());
        const auto started = Clock::now();
        StartingPoint start = startingPoint(tokens, request, prefixes, model, stop);
        // The last 64 tokens are left to generate(), but never any already read. With 200 tokens
        // and 40 read, max(40, 136) gives 136: 96 are read here and 64 remain. With 180 read, 20
        // remain. A prompt of 50 gives max(0, -14) = 0, so nothing is read here.
        const int64_t tailStart = std::max(start.read, int64_t(tokens.size()) - CpuTextEngine::chunkSize);
        readInto(model, std::span(tokens).subspan(size_t(start.read), size_t(tailStart - start.read)),
                 *start.caches, stop);
        // Covers finding, copying or storing the prefix as well as reading; the time generate()
        // spends on the tail is added below to give the whole prompt time.
        const double readSeconds = std::chrono::duration<double>(Clock::now() - started).count();

        QString text;
        // generate() gets the whole prompt and the index where the tail starts; the caches hold
        // exactly the tokens before that index.
        const std::optional<ModelCompletion> completion =
            model.generate(tokens, tailStart, *start.caches, parameters, stop, [&](const std::string& piece) {
                               text += QString::fromStdString(piece);
                               return onText ? onText(text) : true;
                           });
        // A stopped generation may have returned with part of its text, which must not pass for a
        // finished reply.
        if (stop.stop_requested()) {
            throw Cancelled();
        }
        output.text = text;
        // Without a completion the metrics stay absent, and generate() then logs nothing.
        if (completion) {
            output.metrics =
                GenerationMetrics{completion->promptTokens, start.reused, completion->generatedTokens,
                                  readSeconds + completion->promptSeconds, completion->generationSeconds};
        }
    });
    return output;
}

// The worker's side of a generation: only Cancelled and generationFailed leave it (QtConcurrent carries
// those).
GenerationOutput runJob(const std::shared_ptr<LoadedModel>& model, const GenerationRequest& request,
                        const std::shared_ptr<PromptPrefixStore>& prefixes,
                        const std::shared_ptr<PartialHandoff>& handoff, std::stop_token stop) {
    // The destructor runs on return and on a throw alike, so the coroutine looping on next()
    // learns that no more text will come even when the job fails.
    struct Finish {
        PartialHandoff* handoff;
        ~Finish() {
            if (handoff) {
                handoff->finish();
            }
        }
    } finish{handoff.get()};
    TextSink onText;
    if (handoff) {
        onText = [&handoff](const QString& text) { return handoff->deliver(text); };
    }
    try {
        return run(*model, request, prefixes.get(), onText, stop);
    } catch (...) {
        throwAsGenerationFailure(std::current_exception());
    }
}

// Passes no prefix store, so its prompt leaves nothing behind. A failure is only logged, and the
// load still succeeds.
void warmUp(LoadedModel& model) {
    const GenerationRequest request{QStringLiteral("Answer with one word."), QStringLiteral("Hello"), 1, 0.0,
                                    GenerationPriority::interactive};
    try {
        run(model, request, nullptr, {}, {});
    } catch (const std::exception& error) {
        qCInfo(lcEngine, "Warm-up skipped: %s", error.what());
    }
}

} // namespace

// weakly_canonical accepts a path whose last parts do not exist, so an engine can be built before
// its folder is there.
CpuTextEngine::CpuTextEngine(const std::filesystem::path& modelDirectory, QString modelID,
                             std::shared_ptr<ModelRuntime> runtime)
    : m_modelDirectory(std::filesystem::weakly_canonical(modelDirectory)), m_modelID(std::move(modelID)),
      m_runtime(std::move(runtime)) {}

// Blocks until the jobs on the pool have ended, a load included; nothing here asks them to stop.
CpuTextEngine::~CpuTextEngine() {
    m_workers.waitForDone();
}

QCoro::Task<std::shared_ptr<LoadedModel>> CpuTextEngine::loadedModel() {
    QFuture<std::shared_ptr<LoadedModel>> loading;
    {
        // One lock covers both checks and the start of a load, so callers arriving together share
        // one future. It is held until `loading` is assigned: the job needs the same mutex to
        // reset it, and so cannot clear it before it is set.
        std::lock_guard lock(m_state->mutex);
        if (m_state->model) {
            co_return std::shared_ptr(m_state->model); // a copy: QCoro moves from an lvalue
        }
        if (!m_state->loading) {
            // The load belongs to no caller: it finishes and keeps its model whoever waits for it.
            m_state->loading = QtConcurrent::run(&m_workers, [state = m_state, runtime = m_runtime,
                                                              folder = m_modelDirectory, id = m_modelID] {
                try {
                    std::shared_ptr<LoadedModel> model = runtime->load(folder);
                    // The warm-up comes before the model is published, so no request can use the
                    // model until it is over.
                    warmUp(*model);
                    {
                        // Both fields change under one lock; otherwise a caller could find neither
                        // a model nor a load and start a second one.
                        std::lock_guard lock(state->mutex);
                        state->model = model;
                        state->loading.reset();
                    }
                    qCInfo(lcEngine, "Model %s loaded", qUtf8Printable(id));
                    return model;
                } catch (const std::exception& error) {
                    {
                        // Clearing the failed load lets the next call try again, while callers
                        // already waiting receive the error.
                        std::lock_guard lock(state->mutex);
                        state->loading.reset();
                    }
                    throw CorvaneError::modelLoadFailed(QString::fromUtf8(error.what()));
                }
            });
        }
        // The future is copied so that it can be awaited after the lock is released.
        loading = *m_state->loading;
    }
    co_return co_await loading;
}

QCoro::Task<> CpuTextEngine::prepare() {
    co_await loadedModel();
}

QCoro::Task<GenerationOutput> CpuTextEngine::generate(GenerationRequest request, std::stop_token stop,
                                                      PartialCallback onPartial) {
    const std::shared_ptr<LoadedModel> model = co_await loadedModel();
    std::shared_ptr<PromptPrefixStore> prefixes;
    // Other priorities get no store: they neither use a stored prefix nor replace one.
    if (request.priority == GenerationPriority::interactive) {
        std::lock_guard lock(m_state->mutex);
        prefixes = m_state->prefixes;
    }
    auto handoff = onPartial ? std::make_shared<PartialHandoff>() : nullptr;
    QFuture<GenerationOutput> job = QtConcurrent::run(&m_workers, [model, request, prefixes, handoff, stop] {
        return runJob(model, request, prefixes, handoff, stop);
    });

    // A failing callback must not leave the coroutine at once, because the job is still running.
    // Its error is kept until the job has been awaited.
    std::exception_ptr callbackError;
    if (handoff) {
        try {
            while (std::optional<QString> text = co_await handoff->next(stop)) {
                co_await onPartial(*text);
                handoff->handled();
            }
        } catch (...) {
            callbackError = std::current_exception();
        }
        // The loop may have ended by a throw while the job still produces text, so the handoff is
        // told before the job is awaited.
        handoff->abandon();
    }
    std::exception_ptr jobError;
    GenerationOutput output;
    try {
        output = co_await job;
    } catch (...) {
        jobError = std::current_exception();
    }
    // The callback's error goes first, since the job may have failed only as a result of it.
    if (callbackError) {
        throwAsGenerationFailure(callbackError);
    }
    if (jobError) {
        throwAsGenerationFailure(jobError);
    }

    if (const auto& m = output.metrics) {
        // 120 tokens in 4 s give 30.0 tok/s; a time of zero gives 0 instead of a division by zero.
        const double speed =
            m->generationSeconds > 0 ? double(m->generatedTokens) / m->generationSeconds : 0.0;
        qCInfo(lcEngine, "Model %s: %lld prompt tok (%lld kept) in %.2f s, %lld tok at %.1f tok/s",
               qUtf8Printable(m_modelID), static_cast<long long>(m->promptTokens),
               static_cast<long long>(m->reusedPromptTokens), m->promptSeconds,
               static_cast<long long>(m->generatedTokens), speed);
    }
    co_return output;
}

QCoro::Task<> CpuTextEngine::preparePrefix(GenerationRequest request, std::stop_token stop) {
    const std::shared_ptr<LoadedModel> model = co_await loadedModel();
    std::shared_ptr<PromptPrefixStore> prefixes;
    {
        std::lock_guard lock(m_state->mutex);
        prefixes = m_state->prefixes;
    }
    const auto started = Clock::now();
    QFuture<int64_t> job = QtConcurrent::run(&m_workers, [model, request, prefixes, stop] {
        try {
            int64_t stored = 0;
            model->exclusive([&] {
                if (stop.stop_requested()) {
                    throw Cancelled();
                }
                const std::vector<int32_t> tokens =
                    model->chatTokens(request.system.toStdString(), request.user.toStdString());
                // Storing the prefix is a side effect of this call; the caches it returns are
                // dropped.
                const StartingPoint start = startingPoint(tokens, request, prefixes.get(), *model, stop);
                // A newly stored prefix of 40 tokens gives 40. One found in the store, or too
                // short to store, gives 0, and nothing is logged.
                stored = start.reused == 0 ? start.read : 0;
            });
            return stored;
        } catch (...) {
            throwAsGenerationFailure(std::current_exception());
        }
    });
    if (const int64_t stored = co_await job; stored > 0) {
        qCInfo(lcEngine, "Model %s: system prefix of %lld tok stored in %.2f s", qUtf8Printable(m_modelID),
               static_cast<long long>(stored), std::chrono::duration<double>(Clock::now() - started).count());
    }
}

QCoro::Task<> CpuTextEngine::unload() {
    std::shared_ptr<LoadedModel> model;
    std::shared_ptr<PromptPrefixStore> prefixes = std::make_shared<PromptPrefixStore>();
    {
        // A running generation may still store into the old store; nobody reads it any more.
        std::lock_guard lock(m_state->mutex);
        // Swapping leaves State with no model and an empty store, so the next call loads again.
        // The old objects move to locals and are released after the lock, which keeps a slow
        // release from blocking other callers.
        model.swap(m_state->model);
        prefixes.swap(m_state->prefixes);
    }
    co_return; // the model and the prefixes go here, unless a running generation still holds them
}

} // namespace corvane
