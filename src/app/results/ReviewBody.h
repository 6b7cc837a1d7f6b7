#pragma once

#include "results/ResultBody.h"
#include "results/ReviewParts.h"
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

    void setState(const ReviewInput& input);
    ReviewedText* reviewedText() const { return text_; }

protected:
    void rebuild() override;

private:
    ReviewInput input_;
    ReviewedText* text_ = nullptr;
};

} // namespace corvane
