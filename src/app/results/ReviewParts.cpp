/*
 * Builds the pieces of a change-by-change review: the scrolling text card, the stepper and the
 * card of the current change. ReviewedText can be updated in place through setReview, while the
 * stepper and the change card are fixed at construction and have to be built anew for another
 * state. Clicks run the callbacks handed in; no widget here alters the review, so the owner must
 * apply the move or decision and then supply the new state.
 */
#include "results/ReviewParts.h"

#include "design/CorvaneType.h"
#include "results/DiffRendering.h"
#include "results/ExplanationCard.h"
#include "results/ResultWording.h"
#include "results/ScrollingText.h"

#include <cmath>

namespace corvane {

namespace {
// How far a long text is laid out before it first shows, in view heights from its top (where it opens): the
// view. The rest is laid out right after the frame, before anything can scroll it.
constexpr double laidAhead = 1;
} // namespace

ReviewedText::ReviewedText(const CorrectionReview& review, double maxHeight, bool fillsHeight,
                           QWidget* parent)
    : Card(Card::result(), 0, parent) {
    text_ = new RunText({}, CorvaneType::font(15.5), &CorvanePalette::textBody);
    text_->setLineSpacing(9);
    text_->setSelectable(true);
    // The 28 equals the top and bottom padding of a default Card::Look (14 + 14), so a card limit
    // of 260 leaves 232 for the scrolling view.
    scroller_ = new ScrollingText(text_, maxHeight - 28, fillsHeight);
    stack()->addWidget(scroller_);
    // Set before the runs go in, so that the limit already holds when the text receives its first
    // content.
    text_->setLayoutHorizon(laidAhead * scroller_->maximumViewHeight()); // it opens at its top
    text_->setRuns(DiffRendering::review(review));
    text_->setSpoken(DiffRendering::spoken(review));
    scroller_->setInitialFocus(review.currentPosition()); // the text opens at its top
}

// Replaces the drawn and the spoken text together, so that both tell the same decisions, and moves
// the focus last, once the new runs are in place. The scroller and text widgets are kept, unlike
// on construction, where setInitialFocus is used.
void ReviewedText::setReview(const CorrectionReview& review) {
    text_->setRuns(DiffRendering::review(review));
    text_->setSpoken(DiffRendering::spoken(review));
    scroller_->setFocusPosition(review.currentPosition());
}

namespace {

ShapeButton* arrowButton(const QString& arrow, const QString& name) {
    auto* button = new ShapeButton(
        {&CorvanePalette::controlFill, &CorvanePalette::controlStroke, 1, 8, {0, 0, 0, 0}, 26});
    auto* label = textView(arrow, 13, FontWeight::regular, &CorvanePalette::textBody);
    label->setSingleLine(true);
    button->row()->addWidget(label, 0, Qt::AlignCenter);
    button->adopt(label);
    button->setFixedSize(26, 26);
    // The arrow glyph alone does not say what the button moves to, so assistive technology gets a
    // name in words.
    button->setAccessibleName(name);
    return button;
}

} // namespace

// The stepper is returned without a parent; the layout it is added to gives it one. Its position
// text is computed once, so a click changes nothing in it until a new stepper is built.
QWidget* changeStepper(const CorrectionReview& review, std::function<void(int)> onMove) {
    auto* stepper = new QWidget;
    auto* row = hbox(8);
    stepper->setLayout(row);
    ShapeButton* previous = arrowButton(QStringLiteral("←"), QStringLiteral("Correction précédente"));
    ShapeButton* next = arrowButton(QStringLiteral("→"), QStringLiteral("Correction suivante"));
    const QFont font = CorvaneType::font(12.5, FontWeight::semibold);
    const QString text = ResultWording::ofCount(review.currentIndex, review.items.size());
    auto* position = new TabularText(text, font, &CorvanePalette::textPrimary);
    row->addWidget(previous);
    row->addWidget(position, 0, Qt::AlignVCenter);
    row->addWidget(next);
    // Each connection holds its own copy of onMove and has the stepper as its context, so it ends
    // when the stepper is destroyed.
    QObject::connect(previous, &QAbstractButton::clicked, stepper, [onMove] { onMove(-1); });
    QObject::connect(next, &QAbstractButton::clicked, stepper, [onMove] { onMove(+1); });
    return stepper;
}

// The plan is made first and decides which tags, explanation and key hint exist. Those widgets and
// the two buttons are then created once, and the compact or the regular branch places them. A null
// tags or explanation pointer means that part is absent, and both branches check for it.
CurrentChangeCard::CurrentChangeCard(const ReviewedChange& change, bool isEnriching, bool isCompact,
                                     std::function<void()> onIgnore, std::function<void()> onAccept,
                                     QWidget* parent)
    : Card(Card::soft(), 0, parent), plan_(CurrentChangePlan::make(change, isEnriching, isCompact)) {
    QWidget* tags = plan_.tagCategory ? ruleTags(*plan_.tagCategory, plan_.tagStatus) : nullptr;

    QWidget* explanation = nullptr;
    if (plan_.explanation == CurrentChangePlan::Explanation::text) {
        auto* text = textView(plan_.explanationText, 13, FontWeight::regular, &CorvanePalette::textMuted);
        text->setLineSpacing(3);
        explanation = text;
    } else if (plan_.explanation == CurrentChangePlan::Explanation::placeholder) {
        explanation = new QWidget;
        auto* bars = vbox(8);
        explanation->setLayout(bars);
        // The bars stand in for an explanation still to come: a short, taller one at 38 % of the
        // width above a thinner one at 80 %.
        bars->addWidget(new SkeletonBar(0.38, 14));
        bars->addWidget(new SkeletonBar(0.8, 10));
    }

    auto* buttons = hbox(8);
    QAbstractButton* ignore = secondaryButton(QStringLiteral("Ignorer"), 32, 12, 13, 12);
    ShapeButton* accept = inkButton(QStringLiteral("Accepter"), 32, plan_.acceptKeyHint.value_or(QString()));
    // The callback is moved into the lambda, so the onIgnore parameter must not be used after this
    // line; the same goes for onAccept below.
    connect(ignore, &QAbstractButton::clicked, this, [onIgnore = std::move(onIgnore)] { onIgnore(); });
    connect(accept, &QAbstractButton::clicked, this, [onAccept = std::move(onAccept)] { onAccept(); });
    buttons->addWidget(ignore);
    buttons->addWidget(accept);

    // The compact layout ends here, without the change line or the decision label. The leading
    // column takes the stretch, which keeps the buttons at the trailing edge even when it is
    // empty.
    if (isCompact) {
        auto* row = hbox(14);
        auto* leading = vbox(6);
        if (tags)
            leading->addWidget(tags);
        if (explanation)
            leading->addWidget(explanation);
        row->addLayout(leading, 1);
        row->addSpacing(8);
        row->addLayout(buttons);
        stack()->addLayout(row);
        return;
    }

    auto* header = hbox(8);
    // Either the tags or a bare stretch fills the leading side, so the decision label sits at the
    // trailing edge in both cases.
    if (tags)
        header->addWidget(tags, 1);
    else
        header->addStretch(1);
    header->addSpacing(8);
    if (const auto decision = ResultWording::decisionLabel(change.item.decision)) {
        auto* label =
            textView(decision->text, 12, FontWeight::semibold,
                     decision->isSuccess ? &CorvanePalette::successText : &CorvanePalette::textLabel);
        label->setSingleLine(true);
        header->addWidget(label);
    }
    stack()->addLayout(header);
    stack()->addSpacing(8);
    stack()->addWidget(new RunText(DiffRendering::changeLine(change.item.wrong, change.item.right),
                                   CorvaneType::font(17, FontWeight::semibold),
                                   &CorvanePalette::textPrimary));
    // The stack was created with spacing 0, so each gap is added by hand; this one comes only with
    // an explanation, to avoid a double gap without it.
    if (explanation) {
        stack()->addSpacing(4);
        stack()->addWidget(explanation);
    }
    stack()->addSpacing(12);
    // Pushes both buttons to the trailing edge. The compact row needs no such stretch, as its
    // leading column already takes the free width.
    buttons->insertStretch(0, 1);
    stack()->addLayout(buttons);
}

} // namespace corvane
