/*
 * Rebuilds the rule pane from a stored recipe instead of patching its widgets. setState captures
 * its arguments in make_ and calls rebuild, which evaluates them into a new RuleDetailPlan, fills
 * one column from top to bottom and passes the result to showContent. Which examples, mistakes and
 * review card appear is decided by the plan; the code here maps those decisions to widgets,
 * colours and signals. Clicks leave as signals of the body and change none of its fields.
 */
#include "results/RuleDetailBody.h"

#include "design/CorvaneType.h"
#include "results/ExplanationCard.h"
#include "results/ResultParts.h"

namespace corvane {

namespace {

QWidget* exampleRow(const RuleDetailPlan::ExampleLine& line) {
    auto* row = new QWidget;
    auto* layout = hbox(6);
    row->setLayout(layout);
    auto* mark = textView(line.isRight ? QStringLiteral("✓") : QStringLiteral("✗"), 14, FontWeight::bold,
                          line.isRight ? &CorvanePalette::successText : &CorvanePalette::deletionText);
    mark->setSingleLine(true);
    // The glyph and its colour carry the verdict on sight; the accessible name says it in words.
    mark->setAccessibleName(line.isRight ? QStringLiteral("Juste") : QStringLiteral("Faux"));
    layout->addWidget(mark, 0, Qt::AlignTop);
    layout->addWidget(new RunText(line.text, CorvaneType::font(14), &CorvanePalette::textPrimary), 1);
    return row;
}

QWidget* mistakeRow(const RuleDetailPlan::MistakeLine& line) {
    auto* row = new QWidget;
    auto* layout = hbox(10);
    row->setLayout(layout);
    auto* day = textView(line.day, 13, FontWeight::regular, &CorvanePalette::textLabel);
    day->setSingleLine(true);
    // The same width in each row makes the change texts start at one left edge, whatever the
    // length of the day label.
    day->setFixedWidth(76);
    layout->addWidget(day, 0, Qt::AlignTop);
    layout->addWidget(new RunText(line.change, CorvaneType::font(13), &CorvanePalette::textPrimary), 1);
    return row;
}

} // namespace

RuleDetailBody::RuleDetailBody(const ThemeEnvironment& theme, QWidget* parent) : ResultBody(theme, parent) {}

void RuleDetailBody::setState(const Explanation& explanation, qsizetype index, qsizetype count,
                              const std::optional<RuleStatus>& status,
                              const std::optional<RuleDetail>& detail, bool isDetailUnavailable) {
    // [=] copies the objects behind the reference parameters, so make_ stays valid after the
    // caller's arguments are gone and can run again on each rebuild.
    make_ = [=] {
        return RuleDetailPlan::make(explanation, index, count, status, detail, isDetailUnavailable);
    };
    // Set before rebuild, and kept apart from the copy inside make_: the reviseRule handler reads
    // this member at the moment of the click.
    index_ = index;
    rebuild();
}

void RuleDetailBody::rebuild() {
    // Until the first setState there is no recipe, and a rebuild leaves the pane as it is.
    if (!make_)
        return;
    plan_ = make_();
    auto* column = vbox(0);
    QWidget* content = newContent(column);

    auto* header = hbox(8);
    auto* back = new ShapeButton({std::nullopt, std::nullopt, 1, 8, {0, 0, 0, 0}, 0});
    back->row()->addWidget(keyCap(QStringLiteral("E")));
    back->row()->addWidget(textView(QStringLiteral("Retour à la correction"), 12.5, FontWeight::semibold,
                                    &CorvanePalette::accentTintText));
    // Runs after both widgets are in the button's row. findChildren searches recursively, so
    // widgets nested inside the key cap are adopted as well as the direct children.
    for (QWidget* child : back->findChildren<QWidget*>())
        back->adopt(child);
    back->setAccessibleName(QStringLiteral("Retour à la correction"));
    connect(back, &QAbstractButton::clicked, this, &ResultBody::toggleDetail);
    header->addWidget(back);
    header->addStretch(1);
    header->addWidget(textView(plan_.position, 12, FontWeight::regular, &CorvanePalette::textMuted));
    column->addLayout(header);

    column->addSpacing(14);
    column->addWidget(ruleTags(plan_.category, plan_.status));
    column->addSpacing(10);
    column->addWidget(textView(plan_.title, 21, FontWeight::bold, &CorvanePalette::textPrimary));
    // The spacing belongs to the optional text: without a detail, the title is followed directly
    // by the gap before the examples.
    if (plan_.detail) {
        auto* detailText = textView(*plan_.detail, 14, FontWeight::regular, &CorvanePalette::textSecondary);
        detailText->setLineSpacing(4);
        column->addSpacing(8);
        column->addWidget(detailText);
    }

    column->addSpacing(14);
    auto* examples = new Card(Card::result(), 8);
    examples->stack()->addWidget(sectionLabel(QStringLiteral("Exemples")));
    auto* lines = vbox(6);
    for (const RuleDetailPlan::ExampleLine& line : plan_.examples)
        lines->addWidget(exampleRow(line));
    examples->stack()->addLayout(lines);
    column->addWidget(examples);

    column->addSpacing(18);
    column->addWidget(sectionLabel(QStringLiteral("Tes fautes sur cette règle")));
    column->addSpacing(8);
    auto* mistakes = new Card(Card::soft(), 8);
    // The plan puts today's mistake first whatever the state of the history, so this card has at
    // least one row even while the rest loads.
    for (const RuleDetailPlan::MistakeLine& line : plan_.mistakes)
        mistakes->stack()->addWidget(mistakeRow(line));
    // A note or a skeleton bar goes below the rows already there. The shown state adds nothing,
    // since its past mistakes are in the rows above.
    if (plan_.history == RuleDetailPlan::History::unavailable)
        mistakes->stack()->addWidget(textView(QStringLiteral("Historique indisponible pour le moment."), 12.5,
                                              FontWeight::regular, &CorvanePalette::textMuted));
    else if (plan_.history == RuleDetailPlan::History::loading)
        mistakes->stack()->addWidget(new SkeletonBar(0.7, 12));
    column->addWidget(mistakes);

    if (plan_.reviewCard) {
        column->addSpacing(8);
        auto* card = new Card(Card::soft(&CorvanePalette::accentTintFill), 0);
        card->setObjectName(QStringLiteral("review-card"));
        auto* row = hbox(10);
        auto* texts = vbox(2);
        texts->addWidget(
            textView(plan_.reviewCard->title, 13, FontWeight::bold, &CorvanePalette::textPrimary));
        texts->addWidget(
            textView(plan_.reviewCard->subtitle, 12.5, FontWeight::regular, &CorvanePalette::textMuted));
        row->addLayout(texts, 1);
        // With ReviewButton::none the card is text alone; otherwise the button is one of two
        // kinds, and `now` picks both its wording and its signal.
        if (plan_.reviewCard->button != RuleDetailPlan::ReviewButton::none) {
            const bool now = plan_.reviewCard->button == RuleDetailPlan::ReviewButton::reviewNow;
            QAbstractButton* button = secondaryButton(now ? QStringLiteral("Réviser maintenant")
                                                          : QStringLiteral("Réviser plus tard"),
                                                      38, 12, 13, 12);
            // reviewNow takes no rule, so the click is forwarded as it is. reviseRule has to say
            // which one, hence the lambda that adds the index.
            if (now)
                connect(button, &QAbstractButton::clicked, this, &ResultBody::reviewNow);
            else
                connect(button, &QAbstractButton::clicked, this, [this] { emit reviseRule(int(index_)); });
            row->addSpacing(8);
            row->addWidget(button, 0, Qt::AlignVCenter);
        }
        card->stack()->addLayout(row);
        column->addWidget(card);
    }
    // The stretch takes the spare height, which keeps the sections packed at the top of a tall
    // pane.
    column->addStretch(1);
    showContent(content);
}

} // namespace corvane
