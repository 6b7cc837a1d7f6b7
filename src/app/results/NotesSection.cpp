/*
 * Lays the planned notes into the caller's stack, header first, then either one placeholder or the
 * cards. An absent plan leaves the stack untouched.
 */
#include "results/NotesSection.h"

#include "design/CorvaneType.h"
#include "designsystem/EmphasizedText.h"
#include "designsystem/PopIn.h"
#include "results/ExplanationCard.h"
#include "results/ResultParts.h"

namespace corvane {

void addNotesSection(QBoxLayout* stack, const QString& title, const QString& tag, const NotesPlan& plan,
                     std::function<void(int)> onReviseLater) {
    if (plan.state == NotesPlan::State::absent)
        return;
    stack->addWidget(sectionHeader(title));
    if (plan.state == NotesPlan::State::waiting) {
        stack->addWidget(skeletonCard(QStringLiteral("Notes en cours d'écriture")));
        return;
    }
    for (qsizetype i = 0; i < plan.cards.size(); ++i) {
        const NotesPlan::Card& note = plan.cards[i];
        auto* card = new Card(Card::soft(), 0);
        auto* header = hbox(8);
        header->addWidget(ruleTags(tag, note.tagStatus), 1);
        header->addSpacing(8);
        // The link is null when the status has no text to show. The callback and position are
        // captured by copy because a click comes after this function has returned.
        if (QWidget* link = reviewStatusLink(note.review, [onReviseLater, i] { onReviseLater(int(i)); }))
            header->addWidget(link);
        card->stack()->addLayout(header);
        card->stack()->addSpacing(8);
        card->stack()->addWidget(new RunText(note.heading, CorvaneType::font(14, FontWeight::semibold),
                                             &CorvanePalette::textPrimary));
        card->stack()->addSpacing(3);
        card->stack()->addWidget(new EmphasizedText(note.explanation));
        // The gap goes between cards: the first one follows the header, whose own bottom margin of
        // 8 already separates them.
        if (i > 0)
            stack->addSpacing(8);
        popIn(card, int(i));
        stack->addWidget(card);
    }
}

} // namespace corvane
