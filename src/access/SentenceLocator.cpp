/*
 * Finds the sentence at a caret by cutting out the caret's line, splitting that line with Qt's
 * sentence boundaries and trimming the chosen piece. Boundaries are counted from the start of the
 * line, so line.location is added back and the result indexes the whole text.
 */
#include "access/SentenceLocator.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace corvane::SentenceLocator {

namespace {

bool isLineTerminator(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

bool isSpaceUnit(QChar c) {
    return !c.isSurrogate() && c.isSpace();
}

// Narrows the range from both ends, and gives none if only white space was in it. For "  Hi. " the
// range {0, 6} becomes {2, 3}.
std::optional<TextRange> trimmed(TextRange range, QStringView text) {
    qsizetype start = range.location;
    qsizetype end = range.end();
    while (start < end && isSpaceUnit(text[start]))
        ++start;
    while (end > start && isSpaceUnit(text[end - 1]))
        --end;
    if (start == end)
        return std::nullopt;
    return TextRange{start, end - start};
}

// The line holding the position, with its terminator (CR LF counts as one).
TextRange lineAround(QStringView text, qsizetype position) {
    // The LF of a CR LF ends the line before it; it is no line of its own.
    if (position > 0 && position < text.size() && text[position] == u'\n' && text[position - 1] == u'\r')
        --position;
    qsizetype start = position;
    while (start > 0 && !isLineTerminator(text[start - 1]))
        --start;
    qsizetype end = position;
    while (end < text.size() && !isLineTerminator(text[end]))
        ++end;
    // In "a\r\nb" the scan from position 0 stops at the CR and steps over both units, giving {0,
    // 3}. A last line without a terminator ends with the text.
    if (end < text.size()) {
        if (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        ++end;
    }
    return TextRange{start, end - start};
}

} // namespace

std::optional<TextRange> range(QStringView text, qsizetype caret) {
    if (text.isEmpty())
        return std::nullopt;
    caret = std::clamp<qsizetype>(caret, 0, text.size());
    // No character stands at the very end, so the one before it decides the line: in "Hello",
    // caret 5 looks up index 4. The caret itself is left unchanged for the choice of sentence
    // below.
    const qsizetype lookedUp = caret == text.size() ? text.size() - 1 : caret;
    const TextRange line = lineAround(text, lookedUp);

    // Sentence boundaries of the line alone, so that no sentence reaches across it.
    const QStringView lineText = text.mid(line.location, line.length);
    std::vector<TextRange> sentences;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, lineText.data(), lineText.size());
    qsizetype previous = 0;
    for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
        // Skips an empty piece, so each stored sentence has at least one unit.
        if (next > previous)
            sentences.push_back(TextRange{line.location + previous, next - previous});
        previous = next;
    }
    if (sentences.empty())
        return std::nullopt;

    // A caret on a boundary belongs to the sentence that follows. "One. Two." splits into {0, 5}
    // and {5, 4}: caret 5 picks "Two.", and caret 9, past both ends, falls back to the last
    // sentence.
    const auto chosen = std::find_if(sentences.begin(), sentences.end(),
                                     [caret](const TextRange& sentence) { return sentence.end() > caret; });
    return trimmed(chosen == sentences.end() ? sentences.back() : *chosen, text);
}

} // namespace corvane::SentenceLocator
