/*
 * Holds one rephrasing as a plain value, comparable field by field, whose notes can be swapped
 * afterwards.
 */
#pragma once

#include "kit/models/Language.h"
#include "kit/models/LearningNote.h"
#include "kit/models/RephraseStyle.h"

#include <QList>

namespace corvane {

struct RephraseResult {
    QString original;
    QString rephrased;
    Language language = Language::english;
    RephraseStyle style = RephraseStyle::professional;
    QList<LearningNote> notes;

    // Leaves this object untouched; the new notes replace the old list, they are not appended.
    RephraseResult with(QList<LearningNote> newNotes) const {
        RephraseResult copy = *this;
        copy.notes = std::move(newNotes);
        return copy;
    }

    bool operator==(const RephraseResult&) const = default;
};

} // namespace corvane
