/*
 * Builds the widgets that show a correction, driven by a CorrectionBodyPlan. Each setState makes a
 * new plan and compares it with the last one: if the surrounding structure is unchanged, the
 * sentence is updated in place, otherwise rebuild creates the content anew. The stored input and
 * plan must be set before rebuild, which reads both.
 */
#include "results/CorrectionBody.h"

#include "design/CorvaneType.h"
#include "designsystem/PopIn.h"
#include "results/ExplanationCard.h"
#include "results/OutcomeCards.h"

namespace corvane {

CorrectionBody::CorrectionBody(const ThemeEnvironment& theme, QWidget* parent) : ResultBody(theme, parent) {}

void CorrectionBody::setState(const CorrectionBodyInput& input) {
    input_ = input;
    CorrectionBodyPlan plan = CorrectionBodyPlan::make(input);
    // Compared with the old plan, so this has to come before plan_ is replaced. Explanation cards
    // always force a rebuild, because their texts and statuses come from the input and the plan
    // says no more than that there are cards. A null sentence_, as after the clean-text card,
    // forces one too.
    const bool sameShape = content() && sentence_ && plan.cleanText == plan_.cleanText &&
                           plan.outcome == plan_.outcome && plan.count == plan_.count &&
                           plan.title == plan_.title && plan.explanations == plan_.explanations &&
                           plan.placeholderCount == plan_.placeholderCount &&
                           plan.explanations != CorrectionBodyPlan::Explanations::cards;
    plan_ = std::move(plan);
    if (sameShape) {
        // A streaming draft changes only the sentence.
        sentence_->setRuns(plan_.sentence);
        sentence_->setSpoken(plan_.spokenSentence);
        // Its new height reaches the card's and the body's layouts.
        for (QWidget* w = sentence_->parentWidget(); w && w != this; w = w->parentWidget())
            w->updateGeometry();
        return;
    }
    rebuild();
}

void CorrectionBody::rebuild() {
    const CorrectionBodyInput& input = input_;
    // Cleared first, so that the early return for a clean text leaves sentence() null instead of
    // pointing into the previous content.
    sentence_ = nullptr;
    auto* column = vbox(0);
    QWidget* content = newContent(column);

    if (plan_.cleanText) {
        column->addWidget(new CleanTextCard(*plan_.cleanText));
        column->addStretch(1);
        // Each way out of rebuild has to hand the finished content to showContent.
        showContent(content);
        return;
    }
    if (plan_.outcome) {
        column->addWidget(sectionLabel(QStringLiteral("Défi terminé")));
        column->addSpacing(8);
        column->addWidget(new ChallengeOutcomeCard(*plan_.outcome, plan_.challengeQuestionCount));
        column->addSpacing(14);
    }

    auto* card = new Card(Card::result(), 6);
    auto* header = hbox(8);
    header->addWidget(sectionLabel(plan_.title));
    header->addStretch(1);
    if (plan_.count) {
        auto* count = hbox(6);
        count->addWidget(new SymbolView(QStringLiteral("checkmark"), 11, FontWeight::heavy,
                                        &CorvanePalette::successText, QSize(14, 14)));
        auto* label = textView(*plan_.count, 12, FontWeight::semibold, &CorvanePalette::successText);
        label->setObjectName(QStringLiteral("count"));
        count->addWidget(label);
        header->addLayout(count);
    }
    card->stack()->addLayout(header);
    sentence_ =
        new RunText(plan_.sentence, CorvaneType::font(17, FontWeight::medium), &CorvanePalette::textBody);
    sentence_->setLineSpacing(7);
    sentence_->setSelectable(true);
    sentence_->setSpoken(plan_.spokenSentence);
    card->stack()->addWidget(sentence_);
    column->addWidget(card);

    switch (plan_.explanations) {
    case CorrectionBodyPlan::Explanations::absent:
        break;
    case CorrectionBodyPlan::Explanations::cards: {
        column->addWidget(sectionHeader(QStringLiteral("Pourquoi ?"), QStringLiteral("E"),
                                        QStringLiteral("pour approfondir")));
        auto* cards = vbox(8);
        // The correction can be dereferenced here because the plan chooses cards only when there
        // is one with explanations.
        const QList<Explanation>& explanations = input.correction->explanations;
        for (qsizetype i = 0; i < explanations.size(); ++i) {
            // Statuses are matched by position and may be fewer: with three explanations and two
            // statuses, the third card gets none.
            const std::optional<RuleStatus> status =
                i < input.statuses.size() ? std::optional(input.statuses[i]) : std::nullopt;
            // The card reports its position in the list, not the rule itself, so the receiver must
            // look it up in the same order of explanations.
            auto* card = new ExplanationCard(explanations[i], status, [this, i] { emit reviseRule(int(i)); });
            popIn(card, int(i)); // the cards come in one after another
            cards->addWidget(card);
        }
        column->addLayout(cards);
        break;
    }
    case CorrectionBodyPlan::Explanations::placeholders: {
        column->addWidget(sectionHeader(QStringLiteral("Pourquoi ?")));
        auto* cards = vbox(8);
        for (qsizetype i = 0; i < plan_.placeholderCount; ++i)
            cards->addWidget(skeletonCard(QStringLiteral("Explication en cours d'écriture")));
        column->addLayout(cards);
        break;
    }
    }
    // Takes up the spare height, so the cards stay at the top.
    column->addStretch(1);
    showContent(content);
}

} // namespace corvane
