#pragma once

#include "kit/app/CorvaneError.h"
#include "kit/models/AssistResult.h"
#include "kit/session/ChallengeQuiz.h"
#include "kit/session/CorrectionReview.h"

#include <QUuid>
#include <optional>
#include <variant>

// The values that carry the state of one assist request between the session and the panel. The session
// publishes them through properties that signal only on a real change, so their equality is observable
// behaviour: a draft and a result carrying the same correction are different phases.
namespace corvane {

struct SessionPhase {
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Loading {
        bool operator==(const Loading&) const = default;
    };
    struct Drafting {
        AssistDraft draft;
        bool operator==(const Drafting&) const = default;
    };
    struct Result {
        AssistResult result;
        bool operator==(const Result&) const = default;
    };
    struct Failed {
        CorvaneError error;
        bool operator==(const Failed&) const = default;
    };

    std::variant<Idle, Loading, Drafting, Result, Failed> value;

    static SessionPhase idle() { return {Idle{}}; }
    static SessionPhase loading() { return {Loading{}}; }
    static SessionPhase drafting(AssistDraft draft) { return {Drafting{std::move(draft)}}; }
    static SessionPhase result(AssistResult result) { return {Result{std::move(result)}}; }
    static SessionPhase failed(CorvaneError error) { return {Failed{std::move(error)}}; }

    bool isIdle() const { return std::holds_alternative<Idle>(value); }
    bool isLoading() const { return std::holds_alternative<Loading>(value); }
    bool isDrafting() const { return std::holds_alternative<Drafting>(value); }
    bool isResult() const { return std::holds_alternative<Result>(value); }
    bool isFailed() const { return std::holds_alternative<Failed>(value); }

    const AssistDraft* draft() const {
        const auto* d = std::get_if<Drafting>(&value);
        return d ? &d->draft : nullptr;
    }
    const AssistResult* result() const {
        const auto* r = std::get_if<Result>(&value);
        return r ? &r->result : nullptr;
    }
    const CorvaneError* error() const {
        const auto* f = std::get_if<Failed>(&value);
        return f ? &f->error : nullptr;
    }
    // The correction of the result phase, if it is one.
    const CorrectionResult* correction() const {
        const AssistResult* r = result();
        return r ? std::get_if<CorrectionResult>(&r->value) : nullptr;
    }

    bool operator==(const SessionPhase&) const = default;
};

struct SessionChallenge {
    struct Off {
        bool operator==(const Off&) const = default;
    };
    struct Preparing {
        bool operator==(const Preparing&) const = default;
    };
    struct Playing {
        ChallengeQuiz quiz;
        bool operator==(const Playing&) const = default;
    };
    struct Finished {
        ChallengeQuiz quiz;
        bool operator==(const Finished&) const = default;
    };

    std::variant<Off, Preparing, Playing, Finished> value;

    static SessionChallenge off() { return {Off{}}; }
    static SessionChallenge preparing() { return {Preparing{}}; }
    static SessionChallenge playing(ChallengeQuiz quiz) { return {Playing{std::move(quiz)}}; }
    static SessionChallenge finished(ChallengeQuiz quiz) { return {Finished{std::move(quiz)}}; }

    bool isOff() const { return std::holds_alternative<Off>(value); }
    bool isPreparing() const { return std::holds_alternative<Preparing>(value); }
    bool isPlaying() const { return std::holds_alternative<Playing>(value); }
    bool isFinished() const { return std::holds_alternative<Finished>(value); }
    // Accept, copy and the rule pane wait while a quiz is being prepared or played.
    bool isLocking() const { return isPreparing() || isPlaying(); }
    // The quiz of the playing or finished states.
    const ChallengeQuiz* quiz() const {
        if (const auto* p = std::get_if<Playing>(&value))
            return &p->quiz;
        if (const auto* f = std::get_if<Finished>(&value))
            return &f->quiz;
        return nullptr;
    }
    // Finished with every question found at the first try: the use earns double points.
    bool isWon() const {
        const auto* f = std::get_if<Finished>(&value);
        return f && f->quiz.outcome() == ChallengeQuiz::Outcome::perfect;
    }

    bool operator==(const SessionChallenge&) const = default;
};

// The notice above a result.
enum class SessionBanner { readOnly, sentenceUnderCaret };

QString bannerText(SessionBanner banner, WritingMode mode);

// What a run does once its result is shown, besides its operation.
enum class SessionIntent { standard, explain, bookmark };

// A use of a correction recorded while its explanations were still being written.
struct PendingCompletion {
    QUuid id;
    std::optional<CorrectionReview> review;
    bool operator==(const PendingCompletion&) const = default;
};

} // namespace corvane
