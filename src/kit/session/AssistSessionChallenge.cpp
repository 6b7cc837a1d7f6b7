// Whether a correction is played as a quiz, the quiz's construction once explanations are there, the
// user's picks and the reveal.
#include "kit/app/Log.h"
#include "kit/learning/ProgressService.h"
#include "kit/session/AssistSession.h"
#include "kit/session/SessionErrors.h"
#include "kit/settings/AppSettings.h"

namespace corvane {

// Only a correction with changes, in the sentence format and from a plain run, can become a quiz.
// The setting then decides, and only the repeated mode has to consult the history.
QCoro::Task<bool> AssistSession::decidesChallenge(CorrectionResult correction, bool isPlainRun) {
    if (!correction.hasChanges() || format() != PanelFormat::sentence || !isPlainRun)
        co_return false;
    switch (m_settings->challengeMode()) {
    case ChallengeMode::never:
        co_return false;
    case ChallengeMode::always:
        co_return true;
    case ChallengeMode::repeated:
        break;
    }
    const auto progress = m_progress;
    std::exception_ptr error;
    try {
        co_return co_await progress.hasRepeatedMistake(std::move(correction));
    } catch (...) {
        error = std::current_exception();
    }
    // Unreadable history counts as no repeated mistake, so the correction is shown without waiting
    // on a quiz.
    qCCritical(lcLearning, "History unavailable for the challenge: %s", qUtf8Printable(describeError(error)));
    co_return false;
}

// Called both when a correction is shown and when its explanations arrive. Without explanations
// the challenge stays in preparation, and the later call builds the quiz.
void AssistSession::startChallenge(const CorrectionResult& correction) {
    if (!m_challenge.isPreparing() || correction.explanations.isEmpty())
        return;
    if (auto quiz = ChallengeQuiz::make(correction, m_shuffle ? *m_shuffle : *QRandomGenerator::global())) {
        setChallenge(Challenge::playing(std::move(*quiz)));
        return;
    }
    qCInfo(lcSession, "No question could be made of this correction: shown without its challenge");
    setChallenge(Challenge::off());
}

// A pick outside a running quiz is ignored. The quiz is replaced by an updated copy, and the last
// answer moves the challenge to finished.
void AssistSession::pickChallengeOption(qint64 option) {
    const auto* playing = std::get_if<Challenge::Playing>(&m_challenge.value);
    if (!playing)
        return;
    ChallengeQuiz quiz = playing->quiz.picking(option);
    setChallenge(quiz.isFinished() ? Challenge::finished(std::move(quiz))
                                   : Challenge::playing(std::move(quiz)));
}

void AssistSession::revealChallenge() {
    // The quiz is copied into its finished state; a challenge still in preparation has no answers
    // to reveal and is dropped.
    if (const auto* playing = std::get_if<Challenge::Playing>(&m_challenge.value))
        setChallenge(Challenge::finished(playing->quiz.revealing()));
    else if (m_challenge.isPreparing())
        setChallenge(Challenge::off());
}

} // namespace corvane
