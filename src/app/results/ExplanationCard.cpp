/*
 * Builds the widgets that explain one mistake: the row of tags, the wrapping row of examples, and
 * the card that sets them around the title and detail. The card is laid out once, from top to
 * bottom, in its constructor and keeps no pointer to its parts, so a changed explanation or status
 * needs a new card. The status decides both the second tag and the review link; without it the
 * card shows neither.
 */
#include "results/ExplanationCard.h"

#include "design/ContinuousCorners.h"
#include "results/ResultBody.h"
#include "results/WrappingRow.h"

#include <QPainter>

namespace corvane {

// The returned widget has no parent yet: the caller must add it to a layout, which then owns it.
// The chips belong to it.
QWidget* ruleTags(const QString& category, const std::optional<RuleStatus>& status) {
    auto* tags = new QWidget;
    auto* row = hbox(6);
    tags->setLayout(row);
    row->addWidget(new Chip(category, &CorvanePalette::accentTintText, &CorvanePalette::accentTintFill));
    if (status) {
        const bool repeated = status->isRepeated();
        row->addWidget(new Chip(status->repetitionLabel(),
                                repeated ? &CorvanePalette::xpText : &CorvanePalette::toneOffText,
                                repeated ? &CorvanePalette::amberChipFill : &CorvanePalette::trackFill));
    }
    return tags;
}

namespace {

// An example sentence on a rounded chip fill.
class ExampleChip : public QWidget {
public:
    explicit ExampleChip(const QString& text) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 4, 8, 4);
        auto* label = textView(text, 12, FontWeight::regular, &CorvanePalette::toneOffText);
        label->setSingleLine(true);
        layout->addWidget(label);
        // Fixed both ways, so the row cannot stretch the chip and its fill stays tight around the
        // text.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The palette is looked up at each paint rather than stored, so a repaint picks up the
        // theme in force.
        painter.fillPath(continuousRoundedRect(rect(), 8),
                         toQColor(ResultBody::themeOf(this).palette.chipFill));
    }
};

} // namespace

QWidget* exampleChips(const QStringList& examples) {
    auto* chips = new QWidget;
    auto* row = new WrappingRow(6, chips);
    for (const QString& example : examples)
        row->addWidget(new ExampleChip(example));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The row wraps, so its height depends on its width: fewer chips fit on a line when it is
    // narrow.
    policy.setHeightForWidth(true);
    chips->setSizePolicy(policy);
    return chips;
}

ExplanationCard::ExplanationCard(const Explanation& explanation, const std::optional<RuleStatus>& status,
                                 std::function<void()> onReviseLater, QWidget* parent)
    : Card(Card::soft(), 0, parent) {
    auto* header = hbox(8);
    header->addWidget(ruleTags(label(explanation.category), status));
    header->addStretch(1);
    // The callback is moved into the link, so it must not be used after this point. A null link
    // simply leaves the header's right side empty.
    if (status)
        if (QWidget* link = reviewStatusLink(status->review, std::move(onReviseLater)))
            header->addWidget(link);
    stack()->addLayout(header);

    stack()->addSpacing(8);
    stack()->addWidget(textView(explanation.title, 14, FontWeight::semibold, &CorvanePalette::textPrimary));
    // The spacing sits inside the condition, so an empty detail leaves no gap above the examples.
    if (!explanation.detail.isEmpty()) {
        auto* detail = textView(explanation.detail, 13, FontWeight::regular, &CorvanePalette::textMuted);
        detail->setLineSpacing(3);
        stack()->addSpacing(3);
        stack()->addWidget(detail);
    }
    if (!explanation.examples.isEmpty()) {
        stack()->addSpacing(8);
        stack()->addWidget(exampleChips(explanation.examples));
    }
    setAccessibleName(explanation.title);
}

} // namespace corvane
