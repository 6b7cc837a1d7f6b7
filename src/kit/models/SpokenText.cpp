/*
 * Splits a text into words with their UTF-16 positions and answers questions about a spoken
 * position. The constructor does the splitting once; wordIndex(), progress() and wave() then only
 * read the stored words and length. Offsets count UTF-16 units, the same unit as QString
 * positions, so no conversion is needed.
 */
#include "kit/models/SpokenText.h"

#include <QTextBoundaryFinder>

#include <cmath>
#include <numbers>

namespace corvane {

// length is read from the member text, which is declared first and so already filled; source has
// been moved from by then.
SpokenText::SpokenText(QString source) : text(std::move(source)), length(text.size()) {
    // Words are maximal runs of grapheme clusters that do not start with white space.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // -1 means no word is open; otherwise it is the offset where the current word began.
    qsizetype start = -1;
    qsizetype position = 0;
    while (position < text.size()) {
        qsizetype next = finder.toNextBoundary();
        if (next == -1)
            next = text.size();
        // toUcs4() joins a surrogate pair into one code point, so a character outside the basic
        // plane is tested whole.
        const char32_t first = QStringView(text).mid(position, next - position).toUcs4().value(0);
        const bool space = QChar::isSpace(first);
        if (!space && start < 0)
            start = position;
        if (space && start >= 0) {
            words.push_back({text.mid(start, position - start), start, position - start});
            start = -1;
        }
        position = next;
    }
    // A text that does not end in white space leaves its last word open. "Hi you" gives (0, 2) in
    // the loop and (3, 3) here.
    if (start >= 0)
        words.push_back({text.mid(start), start, text.size() - start});
}

// Searches backwards for the last word starting at or before the offset. In "Hi you", offset 2,
// the space, still gives word 0 and offset 3 gives word 1; before the first word there is none.
std::optional<std::size_t> SpokenText::wordIndex(qsizetype offset) const {
    for (std::size_t i = words.size(); i-- > 0;)
        if (words[i].location <= offset)
            return i;
    return std::nullopt;
}

double SpokenText::progress(qsizetype offset) const {
    if (length == 0)
        return 0;
    return std::clamp(static_cast<double>(offset) / static_cast<double>(length), 0.0, 1.0);
}

std::vector<double> SpokenText::wave(int barCount) const {
    if (barCount <= 0)
        return {};
    std::vector<double> bars(static_cast<std::size_t>(barCount), silence);
    if (length == 0)
        return bars;
    for (int i = 0; i < barCount; ++i) {
        // The middle of the bar's share of the text: 3 bars over 6 units sample 1, 3 and 5.
        const double p = (i + 0.5) / barCount * static_cast<double>(length);
        for (const Word& word : words) {
            const double location = static_cast<double>(word.location);
            const double wordLength = static_cast<double>(word.length);
            // Both ends count as inside the word; a bar that falls in no word keeps the silence
            // height.
            if (location <= p && p <= location + wordLength) {
                const double t = (p - location) / std::max(wordLength, 1.0);
                const double arch = std::sin(t * std::numbers::pi);
                const double scale = std::min(0.55 + wordLength / 16.0, 1.0);
                // The pseudo-random part depends on the bar index alone, which keeps the wave
                // repeatable.
                const double noise = std::abs(std::sin(i * 12.9898) * 43758.5453);
                const double jitter = noise - std::floor(noise);
                // The arch is 0 at a word's edges, leaving 0.12, and 1 at its middle. Bar 0 at the
                // centre of a 2-unit word has jitter 0 and scale 0.675, so 0.55 * 0.675 + 0.12 =
                // 0.49. The cap matters for long words, which could reach 1.12.
                bars[static_cast<std::size_t>(i)] = std::min((0.55 + 0.45 * jitter) * arch * scale + 0.12, 1.0);
                break;
            }
        }
    }
    return bars;
}

} // namespace corvane
