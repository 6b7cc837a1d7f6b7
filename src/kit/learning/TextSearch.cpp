/*
 * Finds whole-word occurrences in a text, extracts the sentence around one and shortens text for
 * display. The search runs on a canonically composed copy, while its results are offsets into the
 * caller's text. Parallel boundary lists link the two: the same index names the same character
 * edge in both forms. A match must fall on such edges before its neighbours are tested for
 * letters.
 */
#include "kit/learning/TextSearch.h"

#include "kit/text/TextRules.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace corvane::TextSearch {

namespace {

// The text in canonical composition, with the offsets of its character boundaries in both forms, so that
// an occurrence found in the composed text maps back to the caller's offsets.
struct ComposedText {
    QString text;
    QList<qsizetype> composedBounds;
    QList<qsizetype> originalBounds;
};

// Below U+0300 every character is one code unit (but CR LF) and already in composed form.
bool isSimple(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x300)
            return false;
    return true;
}

// Works without the general boundary finder; a CR LF pair stays one character, so "a\r\nb" gives
// 0, 1, 3, 4.
QList<qsizetype> simpleBoundaries(QStringView text) {
    QList<qsizetype> bounds;
    bounds.reserve(text.size() + 1);
    bounds.append(0);
    for (qsizetype i = 1; i <= text.size(); ++i)
        if (i == text.size() || text[i - 1] != QLatin1Char('\r') || text[i] != QLatin1Char('\n'))
            bounds.append(i);
    return bounds;
}

// Composing one character at a time keeps both lists the same length. For "e" + U+0301 + "t", the
// original bounds are 0, 2, 3 and the composed ones 0, 1, 2.
ComposedText composed(QStringView text, const QList<qsizetype>& bounds) {
    ComposedText out;
    if (isSimple(text)) {
        out.text = text.toString();
        out.composedBounds = bounds;
        out.originalBounds = bounds;
        return out;
    }
    out.text.reserve(text.size());
    out.composedBounds.append(0);
    out.originalBounds.append(0);
    for (qsizetype i = 1; i < bounds.size(); ++i) {
        out.text += text::canonical(text.mid(bounds[i - 1], bounds[i] - bounds[i - 1]));
        out.composedBounds.append(out.text.size());
        out.originalBounds.append(bounds[i]);
    }
    return out;
}

} // namespace

// Letter numbers such as the Roman numeral U+2167 count too, although QChar::isLetter leaves them
// out.
bool isLetter(char32_t scalar) {
    return QChar::isLetter(scalar) || QChar::category(scalar) == QChar::Number_Letter;
}

std::optional<Range> rangeOfWholeWords(QStringView needle, QStringView text, qsizetype from) {
    if (needle.isEmpty())
        return std::nullopt;
    // The needle takes the same form as the haystack, so that a plain code unit search finds
    // equivalent spellings.
    const QString target = text::canonical(needle);
    const QList<qsizetype> needleBounds = text::graphemeBoundaries(target);
    const bool needleStartsWithLetter = isLetter(text::scalarAt(target, 0));
    // The last bound is the end of the needle, so the one before it is where its last character
    // starts.
    const bool needleEndsWithLetter = isLetter(text::scalarAt(target, needleBounds[needleBounds.size() - 2]));

    const QList<qsizetype> bounds = isSimple(text) ? simpleBoundaries(text) : text::graphemeBoundaries(text);
    const ComposedText haystack = composed(text, bounds);
    // Index of the first boundary at or after `from`.
    qsizetype startBoundary = std::lower_bound(bounds.begin(), bounds.end(), from) - bounds.begin();
    if (startBoundary >= bounds.size())
        return std::nullopt;
    // The search position counts in the composed text, whereas `from` counts in the original; the
    // shared index converts it.
    qsizetype searchFrom = haystack.composedBounds[startBoundary];

    while (true) {
        const qsizetype found = haystack.text.indexOf(target, searchFrom);
        if (found < 0)
            return std::nullopt;
        const auto startIt = std::lower_bound(haystack.composedBounds.begin(), haystack.composedBounds.end(), found);
        const auto endIt = std::lower_bound(haystack.composedBounds.begin(), haystack.composedBounds.end(),
                                            found + target.size());
        const bool onBoundaries = startIt != haystack.composedBounds.end() && *startIt == found &&
                                  endIt != haystack.composedBounds.end() && *endIt == found + target.size();
        // A plain "e" can be found at the head of a character whose mark has no composed form, and
        // its end then falls inside that character.
        if (!onBoundaries) {
            // Part of a character only: not an occurrence; look further on.
            searchFrom = found + 1;
            continue;
        }
        const qsizetype s = startIt - haystack.composedBounds.begin();
        const qsizetype e = endIt - haystack.composedBounds.begin();
        // "art" is refused in "party" because "p" precedes it, but a needle starting with a comma
        // may follow a letter. At the start of the text there is no neighbour to test.
        const bool failsLeft = s > 0 && needleStartsWithLetter && isLetter(text::scalarAt(text, bounds[s - 1]));
        const bool failsRight = e < bounds.size() - 1 && needleEndsWithLetter && isLetter(text::scalarAt(text, bounds[e]));
        if (!failsLeft && !failsRight)
            return Range{bounds[s], bounds[e]};
        // The needle is not empty, so this position lies beyond the rejected occurrence and the
        // loop advances.
        searchFrom = haystack.composedBounds[e];
    }
}

QString sentence(Range containing, QStringView text) {
    if (!text.isEmpty()) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text.data(), text.size());
        qsizetype start = 0;
        qsizetype end;
        while ((end = finder.toNextBoundary()) != -1) {
            // The end is exclusive: a range starting exactly on a boundary belongs to the sentence
            // that follows. One starting at the end of the text matches none and gets the whole
            // text.
            if (start <= containing.start && containing.start < end)
                return text::trimmed(text.mid(start, end - start));
            start = end;
        }
    }
    return text::trimmed(text);
}

QString truncated(QStringView text, qsizetype limit) {
    const QString collapsed = text::flattened(text);
    if (text::graphemeCount(collapsed) <= limit)
        return collapsed;
    // One place is kept for the ellipsis. "bonjour monde" with limit 9 is cut to "bonjour " and,
    // once the space is dropped, becomes "bonjour…".
    QString head = text::graphemePrefix(collapsed, limit - 1);
    if (head.endsWith(QLatin1Char(' ')))
        head.chop(1);
    return head + QChar(0x2026);
}

} // namespace corvane::TextSearch
