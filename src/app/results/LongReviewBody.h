#pragma once

#include "results/ChangeListPlan.h"
#include "results/ResultBody.h"
#include "results/ReviewParts.h"
#include "results/ShapedLine.h"

#include <optional>

class QVBoxLayout;

namespace corvane {

class ReviewedText;
class ScrollingText;

// A long correction reviewed side by side on a wide screen:
//
//   TON TEXTE · 1 234 CARACTÈRES  Correction 2 sur 9 │ 9 CORRECTIONS          [←][→] pour parcourir
//   ┌ the text, always listHeight high ┐            │ [Toutes 9] [Grammaire 5] [Style 2]
//   │                                  │            │ [Fautes répétées · 2] à regarder en premier
//   └──────────────────────────────────┘            │   rows…   DANS L'ORDRE DU TEXTE   rows…
//   ( tags, explanation      Ignorer  Accepter ↵ )   │
//
// The family filter is the body's only state: it starts absent and changes only through its chips.
// Intents: selectChange(id), then ignoreChange/acceptChange from a row's buttons; ignore/accept from the
// card. Threads: GUI thread.
class LongReviewBody : public ResultBody {
    Q_OBJECT
public:
    explicit LongReviewBody(const ThemeEnvironment& theme, QWidget* parent = nullptr);

    void setState(const ReviewInput& input);
    const std::optional<QString>& familyFilter() const { return family_; }
    void setFamilyFilter(std::optional<QString> family);
    const ChangeListPlan& listPlan() const { return list_; }
    ReviewedText* reviewedText() const { return text_; }

protected:
    void rebuild() override;

private:
    QWidget* changeList(const QList<ReviewedChange>& changes, double listHeight);
    QWidget* row(const ReviewedChange& change);
    static void addTextOrderHeading(QVBoxLayout* column);
    // Adds the rows of `items` (none: the text-order heading) to the end of `column` once this turn of the
    // event loop is over, in place of a stand-in of about their height.
    void addLater(QVBoxLayout* column, const QList<std::optional<ReviewedChange>>& items, int rowHeight);

    ReviewInput input_;
    std::optional<QString> family_;
    ChangeListPlan list_;
    ReviewedText* text_ = nullptr;
    ScrollingText* listScroller_ = nullptr;
    ShapedLineCache rowLines_;
};

} // namespace corvane
