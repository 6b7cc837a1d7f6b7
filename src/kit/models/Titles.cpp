// French titles of the small writing vocabularies.
#include "kit/models/DetailLevel.h"
#include "kit/models/RephraseStyle.h"
#include "kit/models/Tone.h"
#include "kit/models/WritingMode.h"

namespace corvane {

// There is no default case, so a compiler with switch warnings on can point out a mode added
// without a title.
QString title(WritingMode mode) {
    switch (mode) {
    case WritingMode::correct: return QStringLiteral("Corriger");
    case WritingMode::translate: return QStringLiteral("Traduire");
    case WritingMode::rephrase: return QStringLiteral("Reformuler");
    }
    // Reached only by a value outside the enumerators; the caller gets a null string.
    return {};
}

QString title(Tone tone) {
    switch (tone) {
    case Tone::natural: return QStringLiteral("Naturel");
    case Tone::formal: return QStringLiteral("Formel");
    // The accented literals become UTF-16 at compile time, so the compiler must read this source
    // in the encoding it is saved in.
    case Tone::casual: return QStringLiteral("Décontracté");
    }
    return {};
}

// These titles are comparatives, unlike the plain adjectives used for tones.
QString title(RephraseStyle style) {
    switch (style) {
    case RephraseStyle::professional: return QStringLiteral("Plus pro");
    case RephraseStyle::concise: return QStringLiteral("Plus court");
    case RephraseStyle::warm: return QStringLiteral("Plus chaleureux");
    case RephraseStyle::direct: return QStringLiteral("Plus direct");
    }
    return {};
}

QString title(DetailLevel level) {
    switch (level) {
    // The enumerator ends in an underscore because short is a C++ keyword.
    case DetailLevel::short_: return QStringLiteral("Court");
    case DetailLevel::balanced: return QStringLiteral("Équilibré");
    case DetailLevel::detailed: return QStringLiteral("Détaillé");
    }
    return {};
}

} // namespace corvane
