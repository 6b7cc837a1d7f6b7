#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace corvane::text {

// The text rules every part of the system shares. Text is measured in user-perceived characters
// (extended grapheme clusters); positions handed to other applications are UTF-16 offsets, which is
// what QString indexes natively.

// Number of extended grapheme clusters.
qsizetype graphemeCount(QStringView text);

// The first `count` grapheme clusters of the text.
QString graphemePrefix(QStringView text, qsizetype count);

// Offsets (UTF-16) of every grapheme cluster boundary, 0 and the text's size included; {0} for an empty text.
QList<qsizetype> graphemeBoundaries(QStringView text);

// The first Unicode scalar at a UTF-16 offset (a lone surrogate is returned as itself).
char32_t scalarAt(QStringView text, qsizetype offset);

// White space and line breaks (the Unicode White_Space property) at both ends removed.
QString trimmed(QStringView text);
// The same without a copy, for hot paths.
QStringView trimmedView(QStringView text);

bool isBlank(QStringView text);

// Characters that no other application's text buffer takes whole: U+0000 (the accessibility bus and the
// clipboard cut a string there), unpaired surrogates, and the noncharacters U+FFFE and U+FFFF.
bool holdsRejectedCharacters(QStringView text);
// The text with those characters removed.
QString withoutRejectedCharacters(QStringView text);

// The words of the text joined by single spaces: runs of white space count once and vanish at both ends.
// Two texts that differ only in spacing or line breaks have the same flat form.
QString flattened(QStringView text);

// Whether the flat form of the haystack holds the flat form of the needle, under canonical equivalence.
// An empty flat needle is never found.
bool flatContains(QStringView haystack, QStringView needle);

// Unicode White_Space property (QChar::isSpace covers it, including line and paragraph separators).
bool isWhiteSpace(char32_t c);

// Canonical composition (NFC): canonically equivalent texts compare equal after it.
QString canonical(QStringView text);

bool canonicallyEqual(QStringView a, QStringView b);

// Case- and diacritic-insensitive folding with no particular locale, then lower case:
// "Français" -> "francais", "ESPAÑOL" -> "espanol".
QString folded(QStringView text);

} // namespace corvane::text
