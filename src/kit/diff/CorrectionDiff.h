#pragma once

#include "kit/diff/DiffSegment.h"

#include <QList>

namespace corvane {

struct Explanation;

// The difference shown for a correction: laid out from the explanations' spans when they rebuild the
// corrected text, else the word diff; and the partial difference while a draft streams in.
namespace CorrectionDiff {

QList<DiffSegment> segments(const QString& original, const QString& corrected,
                            const QList<Explanation>& explanations);

// Compares only the part of the user's text that the draft has reached; the rest follows unchanged.
QList<DiffSegment> progress(const QString& original, const QString& written);

// Above this product of token counts, progress shows the user's text unchanged.
inline constexpr qint64 maxProgressCells = 250'000;

} // namespace CorrectionDiff

} // namespace corvane
