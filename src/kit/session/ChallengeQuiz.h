#pragma once

#include "kit/learning/TextSearch.h"
#include "kit/models/CorrectionResult.h"

#include <QList>
#include <QRandomGenerator>
#include <QStringList>
#include <optional>
#include <variant>

namespace corvane {

// A correction played as a quiz: for each explained mistake found in the user's text, pick the right
// replacement among a few options. A plain value: every action returns a changed copy.
struct ChallengeQuiz {
    struct Question {
        QString wrong; // the words of the original, as they stand there
        QString right;
        QStringList options;
        qint64 answerIndex = 0;
        QString rule;

        bool operator==(const Question&) const = default;
    };

    enum class Outcome { perfect, helped, revealed };

    struct Plain {
        QString text;
        bool operator==(const Plain&) const = default;
    };
    struct Current {
        QString text;
        bool operator==(const Current&) const = default;
    };
    struct Fixed {
        QString text;
        bool operator==(const Fixed&) const = default;
    };
    using Segment = std::variant<Plain, Current, Fixed>;

    static constexpr int maxOptions = 3;

    QList<Question> questions;
    qint64 step = 0;
    std::optional<qint64> wrongPick;
    qint64 misses = 0;
    bool isRevealed = false;
    QString original;

    // Nothing when no explanation gives a question. The generator only shuffles the options.
    static std::optional<ChallengeQuiz> make(const CorrectionResult& correction, QRandomGenerator& random);

    ChallengeQuiz picking(qint64 option) const;
    ChallengeQuiz revealing() const;

    bool isFinished() const { return isRevealed || step >= questions.size(); }
    std::optional<Question> current() const;
    std::optional<Outcome> outcome() const;
    QString headline() const;
    QString prompt() const;
    QList<Segment> segments() const;

    static QString title(Outcome outcome, qsizetype questionCount);
    static QString detail(Outcome outcome);
    static bool doublesXP(Outcome outcome) { return outcome == Outcome::perfect; }

    // The range of a mistake, extended over the words that the right text repeats from what follows it, so
    // that "a" corrected to "an apple" in "a apple" asks about "a apple". The longest repeated run wins:
    // "a old apple" corrected to "an old apple" takes both following words.
    static TextSearch::Range widened(TextSearch::Range range, QStringView right, QStringView text);

    bool operator==(const ChallengeQuiz&) const = default;
};

} // namespace corvane
