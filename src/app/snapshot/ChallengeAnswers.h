#pragma once

#include <QtGlobal>

namespace corvane {

// Answers a session's playing challenge question by question with the right option, as a person who gets
// every question at the first try would. Bounded by the number of questions plus one picks, so a quiz that
// does not move on after a right answer cannot hold the caller forever. Returns the number of picks made.
// Works on anything with AssistSession's challenge() and pickChallengeOption(). GUI thread.
template <typename Session> int answerEveryQuestion(Session& session) {
    const auto* quiz = session.challenge().isPlaying() ? session.challenge().quiz() : nullptr;
    if (!quiz)
        return 0;
    const qsizetype bound = quiz->questions.size() + 1;
    int picks = 0;
    while (picks < bound && session.challenge().isPlaying()) {
        const auto question = session.challenge().quiz()->current();
        if (!question)
            break;
        session.pickChallengeOption(question->answerIndex);
        ++picks;
    }
    return picks;
}

} // namespace corvane
