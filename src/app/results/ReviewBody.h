#pragma once

#include "results/ResultBody.h"
#include "results/ReviewedChange.h"

namespace corvane {

class ReviewedText;

// A correction reviewed change by change when the wide layout does not apply:
//
//   TON TEXTE · 4 CORRECTIONS                 ← 2 sur 4 →
//   ┌ the text, the current change highlighted (≤ 260 pt) ┐
//   ( tags  ✓ Acceptée / change line / explanation / Ignorer Accepter ↵ )
//
// Intents: moveChange(±1), ignoreChange, acceptChange.
// Threads: GUI thread.
class ReviewBody : public ResultBody {
    Q_OBJECT
public:
    explicit ReviewBody(const ThemeEnvironment& theme, QWidget* parent = nullptr);

    void setState(const CorrectionReview& review, const CorrectionResult& correction,
                  const QList<RuleStatus>& statuses, bool isEnriching);
    ReviewedText* reviewedText() const { return text_; }

protected:
    void rebuild() override;

private:
    CorrectionReview review_;
    CorrectionResult correction_;
    QList<RuleStatus> statuses_;
    bool isEnriching_ = false;
    QWidget* content_ = nullptr;
    ReviewedText* text_ = nullptr;
};

} // namespace corvane
