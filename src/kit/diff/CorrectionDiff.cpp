/*
 * Produces the segments that show how a text was corrected, in two ways. For a finished correction
 * it places each explanation's wrong part in the original and accepts that layout only if it
 * reproduces the corrected text; otherwise the word diff decides. For a draft still being written
 * it first estimates how far into the original the draft has come, compares only that beginning,
 * and attaches the remaining original as equal text. Both ways are stateless.
 */
#include "kit/diff/CorrectionDiff.h"

#include "kit/diff/WordDiff.h"
#include "kit/models/Explanation.h"
#include "kit/text/TextRules.h"

#include <algorithm>
#include <vector>

namespace corvane::CorrectionDiff {

namespace {

// Makes texts comparable regardless of spacing: runs of whitespace become one space, the ends are
// trimmed, and a space before a full stop or comma goes, as deleting the last word of a sentence
// leaves one behind. The loop runs one step past the end so that the final word is flushed.
QString normalized(QStringView text) {
    QStringList pieces;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text[i].isSpace();
        if (space && start >= 0) {
            pieces.append(text.mid(start, i - start).toString());
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    QString joined = pieces.join(u' ');
    joined.replace(QStringLiteral(" ."), QStringLiteral("."));
    joined.replace(QStringLiteral(" ,"), QStringLiteral(","));
    return joined;
}

qsizetype find(const QString& haystack, const QString& needle) {
    const qsizetype at = haystack.indexOf(needle);
    if (at >= 0)
        return at;
    // Canonically equivalent spellings match too.
    const QString composed = text::canonical(needle);
    return composed == needle ? -1 : haystack.indexOf(composed);
}

struct Span {
    qsizetype start;
    qsizetype length;
    QString right;
};

// All or nothing: an empty or unchanged wrong part, one that is not found, overlapping spans or a
// rebuilt text that differs returns nullopt, never a partial layout.
std::optional<QList<DiffSegment>> spanSegments(const QString& original, const QString& corrected,
                                               const QList<Explanation>& explanations) {
    if (explanations.isEmpty())
        return std::nullopt;
    std::vector<Span> spans;
    for (const Explanation& e : explanations) {
        if (e.wrong.isEmpty() || e.wrong == e.right)
            return std::nullopt;
        const qsizetype at = find(original, e.wrong);
        if (at < 0)
            return std::nullopt;
        spans.push_back({at, e.wrong.size(), e.right});
    }
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });

    QList<DiffSegment> out;
    qsizetype cursor = 0;
    for (const Span& span : spans) {
        // Each wrong part is located at its first occurrence, so two explanations with the same
        // wrong part land on the same start and end up here.
        if (span.start < cursor)
            return std::nullopt;
        if (cursor < span.start)
            out.append({DiffSegment::Kind::equal, original.mid(cursor, span.start - cursor)});
        const QString w = original.mid(span.start, span.length);
        bool split = false;
        // When the correction only drops trailing words, the kept beginning stays equal.
        // "discussed about" with "discussed" gives equal "discussed " and deletion "about".
        // "informations" with "information" does not qualify, as the rest "s" does not start with
        // a space.
        if (!span.right.isEmpty() && w.startsWith(span.right)) {
            const QString rest = w.mid(span.right.size());
            if (!rest.isEmpty() && rest[0].isSpace()) {
                qsizetype lead = 0;
                while (lead < rest.size() && rest[lead].isSpace())
                    ++lead;
                const QString tail = rest.mid(lead);
                if (!tail.isEmpty()) {
                    out.append({DiffSegment::Kind::equal, w.left(w.size() - tail.size())});
                    out.append({DiffSegment::Kind::deletion, tail});
                    split = true;
                }
            }
        }
        if (!split) {
            out.append({DiffSegment::Kind::deletion, w});
            if (!span.right.isEmpty())
                out.append({DiffSegment::Kind::insertion, span.right});
        }
        cursor = span.start + span.length;
    }
    if (cursor < original.size())
        out.append({DiffSegment::Kind::equal, original.mid(cursor)});

    // Equal and inserted text together must read as the corrected text. This catches corrections
    // that have no explanation.
    QString rebuilt;
    for (const DiffSegment& s : out)
        if (s.kind != DiffSegment::Kind::deletion)
            rebuilt += s.text;
    if (normalized(rebuilt) != normalized(corrected))
        return std::nullopt;
    return out;
}

// The end (token position) of the shortest beginning of the user's text holding every draft word matched.
std::optional<qsizetype> reach(const QStringList& draftWords, const QStringList& tokens) {
    std::vector<qsizetype> positions;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (WordDiff::isWord(tokens[i]))
            positions.push_back(i);
    const qsizetype m = draftWords.size();
    if (m == 0 || positions.empty())
        return std::nullopt;
    QStringList wanted;
    wanted.reserve(m);
    for (const QString& word : draftWords)
        wanted.append(text::canonical(word));
    // A longest common subsequence kept in a single row: row[j] is the best match between the
    // words read so far and the first j draft words. diagonal saves the previous value before it
    // is overwritten.
    std::vector<int> row(size_t(m + 1), 0);
    std::vector<int> noted;
    noted.reserve(positions.size());
    for (qsizetype p : positions) {
        const QString word = text::canonical(tokens[p]);
        int diagonal = row[0]; // old row[j - 1]
        for (qsizetype j = 1; j <= m; ++j) {
            const int old = row[size_t(j)];
            row[size_t(j)] = word == wanted[j - 1] ? diagonal + 1
                                                                             : std::max(old, row[size_t(j - 1)]);
            diagonal = old;
        }
        noted.push_back(row[size_t(m)]);
    }
    const int best = row[size_t(m)];
    if (best == 0)
        return std::nullopt;
    for (size_t k = 0; k < noted.size(); ++k)
        if (noted[k] == best)
            return positions[k] + 1;
    return std::nullopt;
}

} // namespace

QList<DiffSegment> segments(const QString& original, const QString& corrected,
                            const QList<Explanation>& explanations) {
    if (auto spans = spanSegments(original, corrected, explanations))
        return *spans;
    return WordDiff::segments(original, corrected);
}

QList<DiffSegment> progress(const QString& original, const QString& written) {
    const QList<DiffSegment> fallback{{DiffSegment::Kind::equal, original}};
    const QStringList originalTokens = WordDiff::tokenize(original);
    const QStringList writtenTokens = WordDiff::tokenize(written);
    // Bounds the quadratic work before any comparison; 500 by 500 tokens is just allowed. The
    // factors are widened first so the product cannot overflow int.
    if (qint64(originalTokens.size()) * qint64(writtenTokens.size()) > maxProgressCells)
        return fallback;
    QStringList draftWords;
    for (const QString& token : writtenTokens)
        if (WordDiff::isWord(token))
            draftWords.append(token);
    const auto end = reach(draftWords, originalTokens);
    if (!end)
        return fallback;
    const QString reached = originalTokens.mid(0, *end).join(QString());
    const QList<DiffSegment> s = WordDiff::segments(reached, written);

    // Finds the last equal segment that holds a word; shared spaces or punctuation alone do not
    // count as a match.
    qsizetype anchor = -1;
    for (qsizetype k = s.size() - 1; k >= 0 && anchor < 0; --k) {
        if (s[k].kind != DiffSegment::Kind::equal)
            continue;
        for (const QString& token : WordDiff::tokenize(s[k].text))
            if (WordDiff::isWord(token)) {
                anchor = k;
                break;
            }
    }
    if (anchor < 0)
        return fallback;
    // Equal and deleted segments make up the original, insertions do not, so this is the
    // original's length up to the end of the anchor. Changes after the anchor are left out, and
    // the original continues from there as equal text.
    qsizetype covered = 0;
    for (qsizetype k = 0; k <= anchor; ++k)
        if (s[k].kind != DiffSegment::Kind::insertion)
            covered += s[k].text.size();
    QList<DiffSegment> out = s.mid(0, anchor);
    out.append({DiffSegment::Kind::equal, s[anchor].text + original.mid(covered)});
    return out;
}

} // namespace corvane::CorrectionDiff
