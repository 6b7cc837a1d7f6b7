#pragma once

#include "kit/diff/DiffSegment.h"
#include "kit/session/ChallengeQuiz.h"
#include "kit/session/CorrectionReview.h"
#include "results/StyledRun.h"

namespace corvane::DiffRendering {

// The colour language of every before-and-after text of the result views: removed words struck in the
// deletion colours, added words bold in the insertion colours, untouched text plain. Pure functions; any
// thread.

// A word diff of a correction. A single unstyled space separates a deletion from an insertion that
// directly follows it, so the struck and the new words never touch.
StyledText attributed(const QList<DiffSegment>& segments);

// The challenge sentence: the words to replace underlined in the deletion colours, answered ones bold.
StyledText challenge(const QList<ChallengeQuiz::Segment>& segments);

// The reviewed text: each change drawn by its decision; the current one on the focus fill.
StyledText review(const CorrectionReview& review);

// One change as its wrong words, "  →  " and its right words; either side may be empty, and the arrow shows
// only between two non-empty sides. Shared by the change card, the change list, past mistakes and notes.
StyledText changeLine(const QString& wrong, const QString& right);

// A text struck in the deletion colours (a wrong form on its own).
StyledRun struck(const QString& text);

// What a screen reader says for a diff: "Il, supprimé : a, ajouté : à, raison."
QString spoken(const QList<DiffSegment>& segments);
// Decided changes read in their final form inside the sentence; each pending one as its own pair.
QString spoken(const CorrectionReview& review);

} // namespace corvane::DiffRendering
