/*
 * Measures, cuts, trims and normalises UTF-16 text. Counting and boundary listing take a short
 * path when each character stands alone, with only CR LF to watch for; other text goes through
 * Qt's boundary finder. The comparisons build on the normalising functions: flatContains flattens
 * both sides and then composes them, while canonicallyEqual composes only when the plain
 * comparison fails. No function keeps state between calls.
 */
#include "kit/text/TextRules.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace corvane::text {

namespace {

// Next to one another, these characters are clusters of their own, CR LF aside: no mark, joiner or
// surrogate among them. Texts made only of them (Latin letters with precomposed accents, spacing, general
// punctuation, currency signs) need no boundary finder.
bool standsAlone(QChar c) {
    const char16_t u = c.unicode();
    // Combining marks start at 0x300 and the zero-width joiner U+200D lies below 0x2010, so either
    // one sends the text to the boundary finder.
    return u < 0x300 || (u >= 0x2010 && u <= 0x205f) || (u >= 0x20a0 && u <= 0x20bf);
}

bool isSimple(QStringView text) {
    return std::all_of(text.begin(), text.end(), standsAlone);
}

bool isLineFeedAfterReturn(QStringView text, qsizetype i) {
    return text[i] == u'\n' && i > 0 && text[i - 1] == u'\r';
}

} // namespace

qsizetype graphemeCount(QStringView text) {
    if (text.isEmpty())
        return 0;
    if (isSimple(text)) {
        // One cluster per code unit, less one for each CR LF: "a\r\nb" has 4 units and counts 3.
        qsizetype count = text.size();
        for (qsizetype i = 1; i < text.size(); ++i)
            if (isLineFeedAfterReturn(text, i))
                --count;
        return count;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype count = 0;
    // The finder starts at 0 and reports the end of each cluster, so the number of ends is the
    // count.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(QStringView text, qsizetype count) {
    if (count <= 0 || text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer clusters than asked for: end already stands at its last boundary, and
        // the whole text is returned.
        if (next == -1)
            break;
        end = next;
    }
    return text.left(end).toString();
}

QList<qsizetype> graphemeBoundaries(QStringView text) {
    QList<qsizetype> out{0};
    if (text.isEmpty())
        return out;
    out.reserve(text.size() + 1);
    if (isSimple(text)) {
        // Room for the largest case, 0 plus a boundary after each unit; the second resize drops
        // the slots that CR LF pairs leave over. "a\r\nb" fills 0, 1, 3, 4, which is 4 of 5 slots.
        out.resize(text.size() + 1);
        qsizetype* next = out.data() + 1;
        for (qsizetype i = 1; i < text.size(); ++i)
            if (!isLineFeedAfterReturn(text, i))
                *next++ = i;
        *next++ = text.size();
        out.resize(next - out.data());
        return out;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype next;
    while ((next = finder.toNextBoundary()) != -1)
        out.append(next);
    return out;
}

// The offset must lie inside the text. On the low half of a pair it gives that half, because pairs
// are read forwards only.
char32_t scalarAt(QStringView text, qsizetype offset) {
    const QChar c = text[offset];
    if (c.isHighSurrogate() && offset + 1 < text.size() && text[offset + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[offset + 1]);
    return c.unicode();
}

bool isWhiteSpace(char32_t c) {
    return QChar::isSpace(c);
}

// The result points into the caller's text and must not outlive it. Single code units suffice, as
// no white space character needs a surrogate pair. In a blank text start reaches end, and the view
// is empty.
QStringView trimmedView(QStringView text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].isSpace())
        ++start;
    while (end > start && text[end - 1].isSpace())
        --end;
    return text.mid(start, end - start);
}

QString trimmed(QStringView text) {
    return trimmedView(text).toString();
}

// True for an empty text.
bool isBlank(QStringView text) {
    for (QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

namespace {
// Whether the code unit at `index` is rejected; a low surrogate reached here has no high one before it.
bool rejectedAt(QStringView text, qsizetype index) {
    const QChar c = text[index];
    if (c.isHighSurrogate())
        return index + 1 >= text.size() || !text[index + 1].isLowSurrogate();
    return c.isLowSurrogate() || c == u'\0' || c == u'\xFFFE' || c == u'\xFFFF';
}
} // namespace

bool holdsRejectedCharacters(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (rejectedAt(text, i))
            return true;
        // The low half of a valid pair has to be skipped, or rejectedAt would take it for an
        // unpaired one.
        if (text[i].isHighSurrogate())
            ++i;
    }
    return false;
}

QString withoutRejectedCharacters(QStringView text) {
    if (!holdsRejectedCharacters(text))
        return text.toString();
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (rejectedAt(text, i))
            continue;
        kept.append(text[i]);
        // This high surrogate was not rejected, so its low half is at i + 1: the read stays in
        // range and the pair is kept whole.
        if (text[i].isHighSurrogate())
            kept.append(text[++i]);
    }
    return kept;
}

QString flattened(QStringView text) {
    QString flat;
    flat.reserve(text.size());
    bool pendingSpace = false;
    for (QChar c : text) {
        if (c.isSpace()) {
            // Set only once something is written, which drops leading white space; at the end of
            // the text it stays pending and is never written. " a \n b " gives "a b".
            pendingSpace = !flat.isEmpty();
            continue;
        }
        if (pendingSpace)
            flat.append(QLatin1Char(' '));
        pendingSpace = false;
        flat.append(c);
    }
    return flat;
}

bool flatContains(QStringView haystack, QStringView needle) {
    const QString flatNeedle = canonical(flattened(needle));
    // An empty needle would be found in every text, hence the first test. The match ignores word
    // limits: "art" is found in "partie".
    return !flatNeedle.isEmpty() && canonical(flattened(haystack)).contains(flatNeedle);
}

QString canonical(QStringView text) {
    return text.toString().normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(QStringView a, QStringView b) {
    return a == b || canonical(a) == canonical(b);
}

QString folded(QStringView text) {
    // Decompose, drop the combining marks (diacritics), then fold case.
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed[i].unicode();
        qsizetype width = 1;
        // Categories belong to scalars, so a pair is looked up as one, and width keeps or drops
        // both halves together.
        if (QChar::isHighSurrogate(c) && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decomposed[i], decomposed[i + 1]);
            width = 2;
        }
        const auto category = QChar::category(c);
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_Enclosing &&
            category != QChar::Mark_SpacingCombining)
            out.append(decomposed.mid(i, width));
        i += width - 1;
    }
    // Recomposing rejoins what decomposition split without producing marks, such as Hangul
    // syllables. The result can differ in length from the input, so offsets in it do not map back.
    return out.toCaseFolded().toLower().normalized(QString::NormalizationForm_C);
}

} // namespace corvane::text
