/*
 * Turns learning notes into the cards a view draws: make settles the state, asks review for each
 * note's standing and heading for its title, and touches no widget.
 */
#include "results/NotesPlan.h"

#include "results/DiffRendering.h"

namespace corvane {

RuleStatus::Review NotesPlan::review(qsizetype index, const LearningNote& note, const QSet<int>& inReviews,
                                     bool canReviseLater, bool needsRewrite) {
    // Membership is tested first, so a note already in the reviews keeps that status even when it
    // lacks a rewrite or nothing can be added now.
    if (inReviews.contains(int(index)))
        return RuleStatus::Review::inReviews;
    if (needsRewrite && !note.rewrite)
        return RuleStatus::Review::unavailable;
    return canReviseLater ? RuleStatus::Review::available : RuleStatus::Review::unavailable;
}

StyledText NotesPlan::heading(const LearningNote& note) {
    if (!note.rewrite)
        return {StyledRun::plain(note.term, Ink::textPrimary)};
    return DiffRendering::changeLine(note.term, *note.rewrite);
}

NotesPlan NotesPlan::make(const QList<LearningNote>& notes, bool isWaiting, const QSet<int>& inReviews,
                          bool canReviseLater, bool needsRewrite) {
    NotesPlan plan;
    // isWaiting counts just while the list is empty; once notes are given, their cards replace the
    // placeholder.
    if (notes.isEmpty()) {
        plan.state = isWaiting ? State::waiting : State::absent;
        return plan;
    }
    plan.state = State::notes;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const RuleStatus::Review state = review(i, notes[i], inReviews, canReviseLater, needsRewrite);
        std::optional<RuleStatus> tag;
        if (state == RuleStatus::Review::available)
            tag = RuleStatus{1, RuleStatus::Review::available};
        plan.cards.append({tag, state, heading(notes[i]), notes[i].explanation});
    }
    return plan;
}

} // namespace corvane
