#pragma once

#include "design/CorvanePalette.h"
#include "results/StyledRun.h"

#include <QTextLayout>

namespace corvane {

// How styled runs draw with a palette: each run's colour (or `defaultInk` for runs without one), fill,
// weight and line, as QTextLayout formats over the runs' text from `offset` on, `length` characters of it
// (negative: to the end).
QList<QTextLayout::FormatRange> runFormats(const StyledText& runs, const CorvanePalette& palette,
                                           RGBA CorvanePalette::*defaultInk, qsizetype offset = 0,
                                           qsizetype length = -1);

} // namespace corvane
