#pragma once

#include "kit/session/CorrectionReview.h"
#include "results/ChangeListPlan.h"
#include "results/ResultParts.h"

#include <functional>

namespace corvane {

class ScrollingText;

// What both review bodies are built from: the session's review, the correction shown, the rule statuses (one
// per explanation, by position) and whether the explanations are still being written.
struct ReviewInput {
    CorrectionReview review;
    CorrectionResult correction;
    QList<RuleStatus> statuses;
    bool isEnriching = false;
};

// The user's text with every change drawn by its decision and the current one highlighted and kept in view.
class ReviewedText : public Card {
    Q_OBJECT
public:
    ReviewedText(const CorrectionReview& review, double maxHeight, bool fillsHeight,
                 QWidget* parent = nullptr);
    void setReview(const CorrectionReview& review);
    RunText* text() const { return text_; }
    ScrollingText* scroller() const { return scroller_; }

private:
    RunText* text_;
    ScrollingText* scroller_;
};

// "←  2 sur 5  →": both arrows always enabled (moving wraps); onMove gets −1 or +1.
QWidget* changeStepper(const CorrectionReview& review, std::function<void(int)> onMove);

// The current change: tags, change line and decision (regular layout), explanation, Ignorer and Accepter;
// the compact layout puts tags and explanation on one row with the buttons.
class CurrentChangeCard : public Card {
    Q_OBJECT
public:
    CurrentChangeCard(const ReviewedChange& change, bool isEnriching, bool isCompact,
                      std::function<void()> onIgnore, std::function<void()> onAccept,
                      QWidget* parent = nullptr);
    const CurrentChangePlan& plan() const { return plan_; }

private:
    CurrentChangePlan plan_;
};

} // namespace corvane
