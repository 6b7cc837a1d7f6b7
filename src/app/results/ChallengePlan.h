#pragma once

#include "kit/session/ChallengeQuiz.h"
#include "results/StyledRun.h"

#include <optional>

namespace corvane {

// The challenge body's decisions: header, sentence, prompt and answers, or the preparing placeholder.
struct ChallengePlan {
    struct Option {
        QString label;
        int number = 1; // shown on the key cap
        bool isWrongPick = false;
        QString accessibleName;
        bool operator==(const Option&) const = default;
    };

    QString headline;
    StyledText sentence;
    std::optional<QString> prompt; // none: preparing (placeholder text and bars)
    bool promptIsWarning = false;
    qint64 step = 0;
    QList<Option> options;

    static const QString xpChip;
    static const QString preparing;

    static ChallengePlan make(const std::optional<ChallengeQuiz>& quiz, const QString& original);
};

} // namespace corvane
