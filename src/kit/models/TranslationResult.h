/*
 * Holds one translation with its languages and tone as a plain value, comparable field by field,
 * whose notes can be swapped afterwards.
 */
#pragma once

#include "kit/models/Language.h"
#include "kit/models/LearningNote.h"
#include "kit/models/Tone.h"

#include <QList>

namespace corvane {

struct TranslationResult {
    QString source;
    QString translation;
    Language sourceLanguage = Language::english;
    Language targetLanguage = Language::french;
    Tone tone = Tone::natural;
    QList<LearningNote> notes;

    // Copies everything but the notes, which are replaced as a whole; this object stays as it was.
    TranslationResult with(QList<LearningNote> newNotes) const {
        TranslationResult copy = *this;
        copy.notes = std::move(newNotes);
        return copy;
    }

    bool operator==(const TranslationResult&) const = default;
};

} // namespace corvane
