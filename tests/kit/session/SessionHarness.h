/*
 * Gives session tests one object that owns a running AssistSession and the fakes behind it. A test
 * chooses what the next capture returns, queues engine replies as JSON made by the helpers here,
 * then runs a session task to its end. Results come back by two ways: the phases collected from
 * the session's signal, and the records read from the inner store. To freeze a step midway, a test
 * puts an AsyncEvent in one of the gates; the fake suspends there until the test or the harness
 * destructor sets it.
 */
#pragma once

// A whole assist session over the real assistant, scheduler, recorder and progress service, with a scripted
// engine, an in-memory selection service, an in-memory learning store, recording telemetry and a timer
// driven by hand.

#include "kit/async/AsyncEvent.h"
#include "kit/engine/ScriptedEngine.h"
#include "kit/engine/WritingAssistant.h"
#include "kit/learning/InMemoryLearningStore.h"
#include "kit/session/AssistSession.h"
#include "kit/session/InMemorySelectionService.h"
#include "kit/session/ManualSessionTimer.h"
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "kit/telemetry/InMemoryTelemetry.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::testing {

class FixedLanguage final : public LanguageDetecting {
public:
    // The text is ignored, so the detected language cannot vary with the wording of a test.
    std::optional<Language> detect(QStringView) const override { return Language::english; }
};

// The in-memory store, with writes that can be held at a gate or made to fail, and reads that can fail.
class ControlledStore final : public LearningStore {
public:
    // Holds the actual records. Tests seed and read it directly, which bypasses the gates and
    // errors, as those act only on calls made through this class.
    std::shared_ptr<InMemoryLearningStore> inner = std::make_shared<InMemoryLearningStore>();
    std::shared_ptr<AsyncEvent> saveGate;  // when set, every save waits for it
    std::optional<CorvaneError> saveError; // thrown by save and append
    std::optional<CorvaneError> readError; // thrown by the windowed reads
    std::shared_ptr<AsyncEvent> readGate;  // when set, reads of mistakes and cards wait for it
    int saves = 0;

    QCoro::Task<void> save(CompletionRecord completion, QList<MistakeRecord> mistakes,
                           QList<ReviewCard> cards) override {
        // Counted on entry, so a save that is held or that fails is counted too.
        ++saves;
        // The local copy keeps the event alive through the wait even if the test replaces saveGate
        // meanwhile. The error is looked at after the wait, so a test can still decide the outcome
        // while the save is held.
        if (auto gate = saveGate)
            co_await gate->wait();
        if (saveError)
            throw *saveError;
        co_await inner->save(std::move(completion), std::move(mistakes), std::move(cards));
    }
    // Does not wait for saveGate and is not counted in saves, so mistakes can be appended while a
    // completion is still being held.
    QCoro::Task<void> append(QList<MistakeRecord> mistakes, QList<ReviewCard> cards) override {
        if (saveError)
            throw *saveError;
        co_await inner->append(std::move(mistakes), std::move(cards));
    }
    QCoro::Task<QList<CompletionRecord>> completions(std::optional<QDateTime> from,
                                                     std::optional<QDateTime> to) override {
        if (readError)
            throw *readError;
        co_return co_await inner->completions(from, to);
    }
    QCoro::Task<QList<MistakeRecord>> mistakes(std::optional<QDateTime> from,
                                               std::optional<QDateTime> to) override {
        if (auto gate = readGate)
            co_await gate->wait();
        if (readError)
            throw *readError;
        co_return co_await inner->mistakes(from, to);
    }
    QCoro::Task<QList<ReviewLog>> reviewLogs(std::optional<QDateTime> from,
                                             std::optional<QDateTime> to) override {
        co_return co_await inner->reviewLogs(from, to);
    }
    // Can be held and made to fail like mistakes. Of the other reads, completions heeds readError
    // but not readGate, and reviewLogs heeds neither.
    QCoro::Task<QList<ReviewCard>> cards() override {
        if (auto gate = readGate)
            co_await gate->wait();
        if (readError)
            throw *readError;
        co_return co_await inner->cards();
    }
    QCoro::Task<QList<ReviewCard>> addNewCards(QList<ReviewCard> cards) override {
        co_return co_await inner->addNewCards(std::move(cards));
    }
    // This overload for a single card goes straight to the inner store: saveGate, saveError and
    // the count concern the one that takes a completion.
    QCoro::Task<void> save(ReviewCard card, std::optional<ReviewLog> log) override {
        co_await inner->save(std::move(card), std::move(log));
    }
    QCoro::Task<void> redactHistory(std::optional<QDateTime> before) override {
        co_await inner->redactHistory(before);
    }
};

// A selection service whose write-back can hang until released.
class HangingSelectionService final : public InMemorySelectionService {
public:
    std::shared_ptr<AsyncEvent> replaceGate;
    // Both arguments are taken by value, so they live in the coroutine across the wait. The base
    // class sees the replacement only once the gate is open; with no gate, it sees it at once.
    QCoro::Task<void> replace(CapturedSelection selection, QString text) override {
        if (auto gate = replaceGate)
            co_await gate->wait();
        co_await InMemorySelectionService::replace(std::move(selection), std::move(text));
    }
};

struct Mistake {
    QString wrong;
    QString right;
    // The title and the distractors have defaults, so a test that cares only about the pair can
    // write {wrong, right}.
    QString title = QStringLiteral("Règle");
    QStringList distractors = {QStringLiteral("zzz")};
};

inline QJsonArray mistakeList(const QList<Mistake>& mistakes) {
    QJsonArray list;
    for (const Mistake& m : mistakes)
        list.append(QJsonObject{{"wrong", m.wrong},
                                {"right", m.right},
                                {"title", m.title},
                                {"why", QStringLiteral("Parce que.")},
                                {"category", QStringLiteral("grammar")},
                                {"distractors", QJsonArray::fromStringList(m.distractors)}});
    return list;
}

inline QString compact(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString correctionReply(const QString& corrected, const QList<Mistake>& mistakes = {}) {
    QJsonObject reply{{"corrected", corrected}};
    // Without mistakes the key is left out, not sent as an empty list: the reply is then just
    // {"corrected": "..."}. That is how a test gets a correction whose explanations still have to
    // be asked for. The explanationsReply helper, by contrast, writes the key in both cases.
    if (!mistakes.isEmpty())
        reply.insert(QStringLiteral("mistakes"), mistakeList(mistakes));
    return compact(reply);
}

// The second pass of a correction: one entry per change, in order.
inline QString explanationsReply(const QList<Mistake>& mistakes) {
    return compact(QJsonObject{{"mistakes", mistakeList(mistakes)}});
}

inline QString translationReply(const QString& translation) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"translation", translation}}).toJson(QJsonDocument::Compact));
}

inline QString rephraseReply(const QString& rephrased) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"rephrased", rephrased}}).toJson(QJsonDocument::Compact));
}

inline QString notesReply(const QString& term) {
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"notes", QJsonArray{QJsonObject{{"term", term},
                                                                   {"explanation", "**" + term + "**"}}}}})
            .toJson(QJsonDocument::Compact));
}

// Members are built in the order they are declared, and the session takes the fakes and a pointer
// to settings, so it has to stay below them. It is also destroyed before them, while the settings
// it points to still exist.
struct SessionHarness {
    std::shared_ptr<ScriptedEngine> engine = std::make_shared<ScriptedEngine>();
    std::shared_ptr<HangingSelectionService> selections = std::make_shared<HangingSelectionService>();
    std::shared_ptr<ControlledStore> store = std::make_shared<ControlledStore>();
    std::shared_ptr<InMemorySettingsStore> settingsStore = std::make_shared<InMemorySettingsStore>();
    AppSettings settings{settingsStore};
    std::shared_ptr<ManualSessionTimer> timer = std::make_shared<ManualSessionTimer>();
    std::shared_ptr<InMemoryTelemetry> telemetry = std::make_shared<InMemoryTelemetry>();
    AssistSession session{WritingAssistant::prioritizing(engine, std::make_shared<FixedLanguage>()),
                          selections,
                          LearningRecorder(store, Calendar(QTimeZone::utc())),
                          ProgressService(store, Calendar(QTimeZone::utc())),
                          &settings,
                          timer,
                          telemetry};
    QList<AssistSession::Phase> phases; // every published phase, in order

    SessionHarness() {
        // Connected once the session is built, so the phase it starts in is not in the list.
        QObject::connect(&session, &AssistSession::phaseChanged, [this] { phases.append(session.phase()); });
    }

    // The gates are opened before the wait, as background work stuck at a closed one would keep
    // waitForEnrichment from ending. A gate given to a scripted reply is not known here, so the
    // test that made it has to set it.
    ~SessionHarness() {
        // Lets background work end, so that no coroutine is left suspended.
        if (store->saveGate)
            store->saveGate->set();
        if (selections->replaceGate)
            selections->replaceGate->set();
        if (store->readGate)
            store->readGate->set();
        runTask(session.waitForEnrichment());
        settle();
    }

    // The next captures answer this text, editable, from the given application.
    CapturedSelection select(const QString& text, bool editable = true, bool expanded = false,
                             const QString& bundle = QStringLiteral("org.example.editor")) {
        CapturedSelection selection{
            QUuid::createUuid(), text, QStringLiteral("Éditeur"), bundle, std::nullopt, editable, expanded};
        // The selection is copied into the hook, so captures keep returning it, with the same id,
        // until the next select. Any hook the test had set before is replaced.
        selections->onCapture = [selection](const InMemorySelectionService::CaptureCall&) {
            return selection;
        };
        return selection;
    }

    // Tests that expect several engine calls add the replies in the order of those calls.
    void reply(const QString& text) { engine->add(ScriptedReply::withText(text)); }

    // A shortcut correction of the text, answered with the reply, run to its result.
    void correct(const QString& text, const QString& answer) {
        select(text);
        reply(answer);
        runTask(session.start(WritingMode::correct));
    }

    QList<CompletionRecord> completions() {
        return runTask(store->inner->completions(std::nullopt, std::nullopt));
    }
    QList<MistakeRecord> mistakes() { return runTask(store->inner->mistakes(std::nullopt, std::nullopt)); }
    QList<TelemetryEvent> events() const { return telemetry->events(); }
    QStringList eventNames() const {
        QStringList names;
        for (const auto& event : telemetry->events())
            names.append(event.name());
        return names;
    }
    // Ends the background work and delivers what it posted.
    void drain() {
        // Waits for the second pass to end, so a gated explanations reply has to be released
        // before this is called.
        runTask(session.waitForEnrichment());
        settle();
    }
};

// Null when the current phase carries no correction. Fetch it again after each request instead of
// keeping the pointer.
inline const CorrectionResult* shownCorrection(const AssistSession& session) {
    return session.phase().correction();
}

} // namespace corvane::testing
