#pragma once

#include "results/CorrectionBodyPlan.h"
#include "results/ResultBody.h"

class QVBoxLayout;

namespace corvane {

class RunText;

// The panel's content for a correction, from the first draft to the final result:
//
//   [Défi terminé + outcome card]           only after a finished challenge
//   ┌ TITLE ─────────────── ✓ 4 corrections ┐
//   │ the sentence with its changes drawn   │
//   └───────────────────────────────────────┘
//   POURQUOI ?                [E] pour approfondir
//   explanation cards, or placeholders
//
// or the clean-text card alone. The one intent is reviseRule(i) from the card at position i.
// Threads: GUI thread.
class CorrectionBody : public ResultBody {
    Q_OBJECT
public:
    explicit CorrectionBody(ThemeEnvironment theme, QWidget* parent = nullptr);

    void setState(const CorrectionBodyInput& input);
    const CorrectionBodyPlan& plan() const { return plan_; }
    // The sentence (hidden behind its spoken form for accessibility); null for the clean-text card.
    RunText* sentence() const { return sentence_; }

private:
    void rebuild(const CorrectionBodyInput& input);

    CorrectionBodyPlan plan_;
    QVBoxLayout* stack_;
    QWidget* content_ = nullptr;
    RunText* sentence_ = nullptr;
};

} // namespace corvane
