#pragma once

#include "results/ChallengePlan.h"
#include "results/ResultBody.h"

namespace corvane {

// The challenge quiz of a correction while it is prepared or played:
//
//   À TOI · FAUTE 1 SUR 2            [XP doublés si tu trouves]
//   ┌ the sentence, the words to replace underlined ┐
//   Par quoi remplacer « suis » ?
//   [ es                                        1 ]
//   [ suis                                      2 ]
//
// or, while preparing, "Je prépare les questions…" and three placeholder bars. A pick emits
// pickChallengeOption(i).
// Threads: GUI thread.
class ChallengeBody : public ResultBody {
    Q_OBJECT
public:
    explicit ChallengeBody(const ThemeEnvironment& theme, QWidget* parent = nullptr);

    void setState(const std::optional<ChallengeQuiz>& quiz, const QString& original);
    const ChallengePlan& plan() const { return plan_; }

protected:
    void rebuild() override;

private:
    std::optional<ChallengeQuiz> quiz_;
    QString original_;
    ChallengePlan plan_;
};

} // namespace corvane
