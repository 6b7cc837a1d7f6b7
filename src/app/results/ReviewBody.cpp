#include "results/ReviewBody.h"

#include "results/ResultWording.h"
#include "results/ReviewParts.h"

namespace corvane {

ReviewBody::ReviewBody(const ThemeEnvironment& theme, QWidget* parent) : ResultBody(theme, parent) {
    setLayout(vbox(0));
}

void ReviewBody::setState(const CorrectionReview& review, const CorrectionResult& correction,
                          const QList<RuleStatus>& statuses, bool isEnriching) {
    review_ = review;
    correction_ = correction;
    statuses_ = statuses;
    isEnriching_ = isEnriching;
    rebuild();
}

void ReviewBody::rebuild() {
    if (review_.items.isEmpty())
        return;
    const CorrectionReview& review = review_;
    const bool isEnriching = isEnriching_;
    const QList<ReviewedChange> changes = ReviewedChange::all(review_.items, correction_, statuses_);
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
    column->addWidget(text_);
    column->addSpacing(10);
    column->addWidget(new CurrentChangeCard(
        changes[review.currentIndex], isEnriching, false, [this] { emit ignoreChange(); },
        [this] { emit acceptChange(); }));
    column->addStretch(1);

    delete content_;
    content_ = content;
    layout()->addWidget(content_);
    adopt(content_);
    content_->show();
}

} // namespace corvane
