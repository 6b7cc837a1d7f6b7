#pragma once

#include "results/ResultBody.h"
#include "results/RuleDetailPlan.h"

#include <functional>

namespace corvane {

// The rule pane of a correction, one explained mistake:
//
//   [E] Retour à la correction                 Règle 1 sur 3
//   [Grammaire · Préposition] [Nouveau]
//   Title
//   detail
//   ┌ EXEMPLES: ✓ examples, ✓ right form, ✗ wrong form ┐
//   TES FAUTES SUR CETTE RÈGLE
//   ( Aujourd'hui  a → à ; past mistakes, or loading / unavailable )
//   ( review card                      [Réviser maintenant] )
//
// Intents: toggleDetail (back), reviewNow, reviseRule(index).
// Threads: GUI thread.
class RuleDetailBody : public ResultBody {
    Q_OBJECT
public:
    explicit RuleDetailBody(const ThemeEnvironment& theme, QWidget* parent = nullptr);

    void setState(const Explanation& explanation, qsizetype index, qsizetype count,
                  const std::optional<RuleStatus>& status, const std::optional<RuleDetail>& detail,
                  bool isDetailUnavailable);
    const RuleDetailPlan& plan() const { return plan_; }

protected:
    void rebuild() override;

private:
    std::function<RuleDetailPlan()> make_;
    RuleDetailPlan plan_;
    qsizetype index_ = 0;
};

} // namespace corvane
