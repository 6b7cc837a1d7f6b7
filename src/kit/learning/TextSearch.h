#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace corvane::TextSearch {

// A span of a text in UTF-16 offsets that fall on character (grapheme cluster) boundaries.
struct Range {
    qsizetype start = 0;
    qsizetype end = 0;
    bool operator==(const Range&) const = default;
};

// The first occurrence of the needle at or after `from` that does not touch a letter on a side where the
// needle itself begins or ends with a letter. Case- and accent-sensitive; canonically equivalent forms
// match. `from` must lie within the text.
std::optional<Range> rangeOfWholeWords(QStringView needle, QStringView text, qsizetype from = 0);

// The sentence of the text (Unicode sentence boundaries) that holds the start of the range, trimmed;
// the whole text, trimmed, when no sentence holds it.
QString sentence(Range containing, QStringView text);

// White space collapsed to single spaces, then cut to `limit` characters (at least 1) with a final "…".
QString truncated(QStringView text, qsizetype limit);

// A character counts as a letter when its first scalar is alphabetic.
bool isLetter(char32_t scalar);

} // namespace corvane::TextSearch
