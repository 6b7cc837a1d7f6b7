/*
 * Turns styled runs into QTextLayout ranges for one window of their joined text. A running
 * position walks the runs and each is clipped to the window. The ranges count from the window's
 * start, so they fit a layout that holds just that slice.
 */
#include "results/RunFormats.h"

#include "results/ResultBody.h"

#include <limits>

namespace corvane {

QList<QTextLayout::FormatRange> runFormats(const StyledText& runs, const CorvanePalette& palette,
                                           RGBA CorvanePalette::*defaultInk, qsizetype offset,
                                           qsizetype length) {
    QList<QTextLayout::FormatRange> formats;
    // A negative length means no limit; offset is not added there, as the sum would overflow.
    const qsizetype limit = length < 0 ? std::numeric_limits<qsizetype>::max() : offset + length;
    qsizetype start = 0;
    for (const StyledRun& run : runs) {
        if (start >= limit)
            break;
        // Runs of 3 and 5 characters with offset 2 and length 4 give limit 6: the first yields
        // start 0, length 1, the second start 1, length 3.
        const qsizetype end = std::min(start + run.text.size(), limit);
        const qsizetype from = std::max(start, offset);
        // Advanced before the skip below, so runs ahead of the window still count towards later
        // positions.
        start += run.text.size();
        if (end <= from)
            continue;
        QTextLayout::FormatRange range;
        range.start = int(from - offset);
        range.length = int(end - from);
        range.format.setForeground(run.foreground ? inkColour(*run.foreground, palette)
                                                  : toQColor(palette.*defaultInk));
        if (run.background)
            range.format.setBackground(fillColour(*run.background, palette));
        if (run.bold)
            range.format.setFontWeight(QFont::Bold);
        switch (run.line) {
        case RunLine::none:
            break;
        case RunLine::strike:
            range.format.setFontStrikeOut(true);
            break;
        case RunLine::underline:
        case RunLine::dottedUnderline:
            range.format.setUnderlineStyle(run.line == RunLine::underline ? QTextCharFormat::SingleUnderline
                                                                          : QTextCharFormat::DotLine);
            range.format.setUnderlineColor(inkColour(run.lineInk, palette));
            break;
        }
        formats.append(range);
    }
    return formats;
}

} // namespace corvane
