#pragma once

#include "kit/session/ChallengeQuiz.h"
#include "results/ResultParts.h"

namespace corvane {

// Replaces the whole correction body when nothing needed changing: "Ta phrase est juste" and the text.
class CleanTextCard : public Card {
public:
    explicit CleanTextCard(const QString& text, QWidget* parent = nullptr);
};

// Sums up a finished challenge above the sentence card; success colours unless the answers were shown.
class ChallengeOutcomeCard : public Card {
public:
    ChallengeOutcomeCard(ChallengeQuiz::Outcome outcome, qsizetype questionCount, QWidget* parent = nullptr);
};

} // namespace corvane
