/*
 * Draws a correction review as one column: a header with the count and stepper, the text card,
 * then the card of the current change. setState stores the input and rebuilds everything except
 * the text card; clicks leave as signals, and nothing here changes the review itself.
 */
#include "results/ReviewBody.h"

#include "results/ResultWording.h"
#include "results/ReviewParts.h"

namespace corvane {

ReviewBody::ReviewBody(const ThemeEnvironment& theme, QWidget* parent) : ResultBody(theme, parent) {}

void ReviewBody::setState(const ReviewInput& input) {
    input_ = input;
    rebuild();
}

void ReviewBody::rebuild() {
    // Without items there is no current change to index below, so whatever was shown before stays
    // in place.
    if (input_.review.items.isEmpty())
        return;
    const CorrectionReview& review = input_.review;
    const bool isEnriching = input_.isEnriching;
    const QList<ReviewedChange> changes =
        ReviewedChange::all(input_.review.items, input_.correction, input_.statuses);
    QWidget* content = new QWidget(this);
    auto* column = vbox(0);
    content->setLayout(column);

    auto* header = hbox(8);
    header->addWidget(sectionLabel(ResultWording::reviewHeader(review.items.size())));
    header->addStretch(1);
    header->addWidget(changeStepper(review, [this](int offset) { emit moveChange(offset); }));
    column->addLayout(header);

    // The text card survives updates so that its scroll follows the current change.
    if (text_)
        text_->setReview(review);
    else
        text_ = new ReviewedText(review, 260, false);
    column->addSpacing(10);
    // Adding the kept card to the new column reparents it out of the previous content before
    // showContent receives the new one.
    column->addWidget(text_);
    column->addSpacing(10);
    column->addWidget(new CurrentChangeCard(
        changes[review.currentIndex], isEnriching, false, [this] { emit ignoreChange(); },
        [this] { emit acceptChange(); }));
    column->addStretch(1);

    showContent(content);
}

} // namespace corvane
