/*
 * Cuts texts into tokens, aligns two token lists and reads the alignment out as runs, segments,
 * edits, counts or word positions. Tokens become integer ids first, and the walk over those ids
 * yields stretches of token positions. A Comparison owns both texts with their cuts and stretches,
 * and its readers derive their answers from these without aligning again. The free functions on
 * text pairs go through compare, which keeps recent results in a list behind a mutex.
 */
#include "kit/diff/WordDiff.h"

#include "kit/diff/SuffixLcsTable.h"
#include "kit/text/TextRules.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace corvane::WordDiff {

namespace {

// What the token being built consists of; none means that no token is open.
enum class TokenClass { none, word, whitespace, other };

bool isWordScalar(char32_t c) {
    return QChar::isLetterOrNumber(c);
}

// A joiner must be a lone UTF-16 unit, so an apostrophe or hyphen carrying a combining mark does
// not count.
bool isJoiner(QStringView cluster) {
    return cluster.size() == 1 && (cluster[0] == u'\'' || cluster[0] == u'\u2019' || cluster[0] == u'-');
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isAllWhiteSpace(QStringView text) {
    return text::isBlank(text);
}

bool containsLineBreak(QStringView text) {
    for (QChar c : text)
        if (isLineBreak(c))
            return true;
    return false;
}

// Canonically equivalent tokens share one id, so the table compares integers.
class Interner {
public:
    // Ids are handed out densely from 0 in order of first sight, so count() is a valid size for a
    // table indexed by id.
    int id(QStringView token) {
        QStringView key = token;
        for (QChar c : token) {
            // Combining marks start at U+0300, so a token wholly below that is used as its own key
            // and costs no normalization.
            if (c.unicode() >= 0x300) {
                key = m_canonicalForms.emplace_back(text::canonical(token));
                break;
            }
        }
        const auto known = m_ids.constFind(key);
        if (known != m_ids.constEnd())
            return known.value();
        const int id = int(m_ids.size());
        m_ids.insert(key, id);
        return id;
    }
    int count() const { return int(m_ids.size()); }

private:
    std::deque<QString> m_canonicalForms; // the keys that are not views of the compared texts
    // The keys borrow their characters from the tokens or from m_canonicalForms, so the tokens'
    // texts must outlive the interner. The deque does not move its strings as it grows.
    QHash<QStringView, int> m_ids;
};

using Stretch = Comparison::Stretch;

// The walk over the table of common lengths: equal tokens first, then an insertion when it keeps more in
// common than a deletion, else the deletion.
std::vector<Stretch> align(const std::vector<int>& oi, const std::vector<int>& wi, int idCount) {
    const qsizetype n = qsizetype(oi.size());
    const qsizetype m = qsizetype(wi.size());
    std::vector<Stretch> out;
    // The product is taken in 64 bits. 2000 by 2000 tokens is exactly the cap and is still
    // aligned; 2000 by 2001 becomes one replacement, even if the texts begin alike.
    if (n > 0 && m > 0 && qint64(n) * qint64(m) > maxAlignedCells) {
        out.push_back({false, 0, n, 0, m});
        return out;
    }
    // Extends the last stretch when it is already equal and otherwise opens one, so equal and
    // changed stretches alternate.
    auto equal = [&](qsizetype i, qsizetype j) {
        if (out.empty() || !out.back().isEqual)
            out.push_back({true, i, i, j, j});
        ++out.back().oldEnd;
        ++out.back().newEnd;
    };
    // Returns the open change, or a new one empty on both sides at (i, j). The caller then
    // lengthens the side it consumed, which lets deletions and insertions in a row share one
    // stretch.
    auto change = [&](qsizetype i, qsizetype j) -> Stretch& {
        if (out.empty() || out.back().isEqual)
            out.push_back({false, i, i, j, j});
        return out.back();
    };

    // A common beginning is matched token by token whatever follows (the walk takes equal tokens first, and
    // the lengths of the rest do not depend on it), so only the rest needs lengths: identical or nearly
    // identical texts cost no more than reading them.
    qsizetype prefix = 0;
    while (prefix < n && prefix < m && oi[size_t(prefix)] == wi[size_t(prefix)])
        ++prefix;
    if (prefix > 0)
        out.push_back({true, 0, prefix, 0, prefix});

    std::optional<SuffixLcsTable> table;
    // When either side is used up by the prefix there is no table, and at() is not reached: the
    // loop does not run, or j < m fails throughout.
    if (prefix < n && prefix < m)
        table.emplace(std::span(oi).subspan(size_t(prefix)), std::span(wi).subspan(size_t(prefix)), idCount);
    auto at = [&](qsizetype i, qsizetype j) { return table->at(i - prefix, j - prefix); };

    qsizetype i = prefix, j = prefix;
    // Ties go to the deletion. For [a, b] against [b, a], both choices keep one token, so a is
    // deleted, b matched and a inserted.
    while (i < n) {
        if (j < m && oi[size_t(i)] == wi[size_t(j)]) {
            equal(i++, j++);
        } else if (j < m && at(i + 1, j) < at(i, j + 1)) {
            ++change(i, j).newEnd;
            ++j;
        } else {
            ++change(i, j).oldEnd;
            ++i;
        }
    }
    // New tokens left over after the old ones join a change that is still open, so a deletion at
    // the end and its insertion form one replacement.
    for (; j < m; ++j)
        ++change(i, j).newEnd;
    return out;
}

// Aligns `n` old tokens with `m` new ones; `oldToken(k)` and `newToken(k)` give token k of each side.
template <class Old, class New>
std::vector<Stretch> alignTokens(qsizetype n, Old oldToken, qsizetype m, New newToken) {
    // One interner serves both sides; ids from separate ones could not be compared.
    Interner ids;
    std::vector<int> oi, wi;
    oi.reserve(size_t(n));
    wi.reserve(size_t(m));
    for (qsizetype k = 0; k < n; ++k)
        oi.push_back(ids.id(oldToken(k)));
    for (qsizetype k = 0; k < m; ++k)
        wi.push_back(ids.id(newToken(k)));
    return align(oi, wi, ids.count());
}

// The runs of an alignment; `oldTokens(b, e)` and `newTokens(b, e)` give a side's tokens from b to e.
template <class Old, class New>
QList<Run> runsOf(const std::vector<Stretch>& stretches, Old oldTokens, New newTokens) {
    QList<Run> out;
    for (const Stretch& s : stretches) {
        if (s.isEqual)
            out.append(Run{oldTokens(s.oldBegin, s.oldEnd), {}, {}});
        else
            out.append(Run{{}, oldTokens(s.oldBegin, s.oldEnd), newTokens(s.newBegin, s.newEnd)});
    }
    return out;
}

bool isReplacement(const Stretch& stretch) {
    return !stretch.isEqual && stretch.oldBegin < stretch.oldEnd && stretch.newBegin < stretch.newEnd;
}

// Hands the UTF-16 range of each token, in order, to `take`.
template <class Take> void cut(QStringView text, Take&& take) {
    if (text.isEmpty())
        return;
    const QList<qsizetype> bounds = text::graphemeBoundaries(text);
    qsizetype start = 0;
    TokenClass current = TokenClass::none;
    // Ends the open token at `end`. The length test drops the empty token that would otherwise
    // arise at the start of the text or right after a single-character token.
    auto close = [&](qsizetype end) {
        if (end > start)
            take(start, end);
        start = end;
    };
    for (qsizetype g = 0; g + 1 < bounds.size(); ++g) {
        const qsizetype b = bounds[g];
        const qsizetype e = bounds[g + 1];
        const char32_t first = text::scalarAt(text, b);
        if (isWordScalar(first)) {
            if (current != TokenClass::word) {
                close(b);
                current = TokenClass::word;
            }
            continue;
        }
        // A joiner stays in the word only between word characters: "well-known" is one token,
        // while "well-" gives "well" and "-". The bounds test makes sure a next cluster exists
        // before its scalar is read.
        if (isJoiner(text.mid(b, e - b)) && current == TokenClass::word && g + 2 < bounds.size() &&
            isWordScalar(text::scalarAt(text, e)))
            continue;
        if (text::isWhiteSpace(first)) {
            if (current != TokenClass::whitespace) {
                close(b);
                current = TokenClass::whitespace;
            }
            continue;
        }
        // Any other cluster is a token by itself: the pending token is closed before it and its
        // own right after, so "!!" gives two tokens.
        close(b);
        current = TokenClass::other;
        close(e);
        current = TokenClass::none;
    }
    close(text.size());
}

// Holds the start of the text and then each token's end, one entry more than there are tokens. An
// empty text gives {0}, which tokenCountOf reads as no tokens.
std::vector<qsizetype> cuts(QStringView text) {
    std::vector<qsizetype> out{0};
    cut(text, [&](qsizetype, qsizetype end) { out.push_back(end); });
    return out;
}

qsizetype tokenCountOf(const std::vector<qsizetype>& cuts) {
    return qsizetype(cuts.size()) - 1;
}

// The comparisons of the last few text pairs, most recent first. A result's diff, score, review and change
// count all align the same two texts; each pair is aligned once.
class RecentComparisons {
public:
    std::shared_ptr<const Comparison> find(QStringView from, QStringView to) {
        const QMutexLocker lock(&m_mutex);
        for (qsizetype k = 0; k < m_entries.size(); ++k) {
            // The match is by exact code units, so a canonically equivalent text counts as another
            // pair.
            if (m_entries[k]->from() == from && m_entries[k]->to() == to) {
                if (k > 0)
                    m_entries.move(k, 0);
                return m_entries.first();
            }
        }
        return nullptr;
    }
    void add(std::shared_ptr<const Comparison> comparison) {
        const QMutexLocker lock(&m_mutex);
        // Adding goes in front and the ninth entry drops the one used longest ago. A caller
        // holding a dropped comparison keeps it alive through its shared pointer.
        m_entries.prepend(std::move(comparison));
        if (m_entries.size() > capacity)
            m_entries.removeLast();
    }

private:
    static constexpr qsizetype capacity = 8;
    QMutex m_mutex;
    QList<std::shared_ptr<const Comparison>> m_entries; // guarded by m_mutex
};

RecentComparisons& recentComparisons() {
    static RecentComparisons recent;
    return recent;
}

} // namespace

QStringList tokenize(QStringView text) {
    QStringList tokens;
    cut(text,
        [&](qsizetype start, qsizetype end) { tokens.append(text.mid(start, end - start).toString()); });
    return tokens;
}

// The first scalar is enough for a token made by cut, since word tokens are the ones that open
// with a letter or number.
bool isWord(QStringView token) {
    return !token.isEmpty() && isWordScalar(text::scalarAt(token, 0));
}

// The lists need not partition a text, so callers may leave tokens out first, as ReplacementPlan
// does with whitespace.
QList<Run> runs(const QStringList& o, const QStringList& w) {
    const auto oldToken = [&](qsizetype k) { return QStringView(o[k]); };
    const auto newToken = [&](qsizetype k) { return QStringView(w[k]); };
    return runsOf(
        alignTokens(o.size(), oldToken, w.size(), newToken),
        [&](qsizetype b, qsizetype e) { return o.mid(b, e - b); },
        [&](qsizetype b, qsizetype e) { return w.mid(b, e - b); });
}

Comparison::Comparison(QString from, QString to)
    : m_from(std::move(from)), m_to(std::move(to)), m_oldCuts(cuts(m_from)) {
    const qsizetype n = tokenCountOf(m_oldCuts);
    if (m_from == m_to) {
        // A text compared with itself (a review with nothing accepted yet) needs no lengths: one equal
        // stretch, as the walk gives below the cap.
        m_newCuts = m_oldCuts;
        // The cap applies here too, to agree with align: 2000 identical tokens give an equal
        // stretch, 2001 a stretch marked as changed.
        if (n > 0)
            m_stretches.push_back({qint64(n) * qint64(n) <= maxAlignedCells, 0, n, 0, n});
    } else {
        m_newCuts = cuts(m_to);
        m_stretches = alignTokens(
            n, [this](qsizetype k) { return oldText(k, k + 1); }, tokenCountOf(m_newCuts),
            [this](qsizetype k) { return newText(k, k + 1); });
    }
    for (qsizetype k = 0; k < n; ++k)
        if (isWord(oldText(k, k + 1)))
            ++m_oldWordCount;
}

// `end` may be the token count, because the cuts hold one entry more. The view points into m_from
// and is valid only while this Comparison lives.
QStringView Comparison::oldText(qsizetype begin, qsizetype end) const {
    const qsizetype start = m_oldCuts[size_t(begin)];
    return QStringView(m_from).mid(start, m_oldCuts[size_t(end)] - start);
}

QStringView Comparison::newText(qsizetype begin, qsizetype end) const {
    const qsizetype start = m_newCuts[size_t(begin)];
    return QStringView(m_to).mid(start, m_newCuts[size_t(end)] - start);
}

QList<Run> Comparison::runs() const {
    // A side's tokens from `begin` to `end`, copied.
    auto tokens = [](const QString& text, const std::vector<qsizetype>& cuts) {
        return [&text, &cuts](qsizetype begin, qsizetype end) {
            QStringList out;
            for (qsizetype k = begin; k < end; ++k)
                out.append(text.mid(cuts[size_t(k)], cuts[size_t(k + 1)] - cuts[size_t(k)]));
            return out;
        };
    };
    return runsOf(m_stretches, tokens(m_from, m_oldCuts), tokens(m_to, m_newCuts));
}

// A run once replacements separated only by whitespace are made one: an equal stretch, or a change whose
// removed tokens follow one another in the old text and whose inserted text may take in the old whitespace
// between merged replacements.
struct Comparison::MergedRun {
    bool isEqual = false;
    qsizetype oldBegin = 0; // the equal or removed tokens
    qsizetype oldEnd = 0;
    bool hasInserted = false;
    QString inserted;

    bool hasDeleted() const { return oldBegin < oldEnd; }
};

// Folds "replacement, blank, replacement" into one change. "big cat" to "red dog" aligns as three
// stretches and comes out as "big cat" replaced by "red dog".
std::vector<Comparison::MergedRun> Comparison::mergedRuns() const {
    std::vector<MergedRun> out;
    out.reserve(m_stretches.size());
    for (size_t k = 0; k < m_stretches.size(); ++k) {
        const Stretch& s = m_stretches[k];
        // Both neighbours must remove and insert something; next to a pure insertion or deletion
        // the whitespace stays an equal run. The merged run can itself absorb the next pair, so a
        // longer chain collapses into one.
        const bool absorbable = s.isEqual && text::isBlank(oldText(s.oldBegin, s.oldEnd)) && !out.empty() &&
                                !out.back().isEqual && out.back().hasDeleted() && out.back().hasInserted &&
                                k + 1 < m_stretches.size() && isReplacement(m_stretches[k + 1]);
        if (absorbable) {
            const Stretch& next = m_stretches[k + 1];
            MergedRun& last = out.back();
            last.oldEnd = next.oldEnd;
            last.inserted += oldText(s.oldBegin, s.oldEnd);
            last.inserted += newText(next.newBegin, next.newEnd);
            // Skips the replacement just taken in; the loop's own increment steps past the
            // whitespace.
            ++k;
            continue;
        }
        MergedRun run{s.isEqual, s.oldBegin, s.oldEnd, false, {}};
        if (!s.isEqual) {
            run.hasInserted = s.newBegin < s.newEnd;
            run.inserted = newText(s.newBegin, s.newEnd).toString();
        }
        out.push_back(std::move(run));
    }
    return out;
}

// Equal and deletion segments joined in order give back the old text; equal and insertion segments
// give the new one, up to canonically equivalent spelling.
QList<DiffSegment> Comparison::segments() const {
    QList<DiffSegment> out;
    for (const MergedRun& run : mergedRuns()) {
        if (run.isEqual) {
            out.append({DiffSegment::Kind::equal, oldText(run.oldBegin, run.oldEnd).toString()});
            continue;
        }
        if (run.hasDeleted())
            out.append({DiffSegment::Kind::deletion, oldText(run.oldBegin, run.oldEnd).toString()});
        if (run.hasInserted)
            out.append({DiffSegment::Kind::insertion, run.inserted});
    }
    return out;
}

// Turns merged runs into edits. A hunk is what a change shows on its own, so a one-sided change
// borrows a neighbouring word: "a cat" to "a big cat" gives the hunk "a" to "a big".
QList<Edit> Comparison::edits() const {
    const std::vector<MergedRun> all = mergedRuns();
    // The equal tokens of the run before a change, from its last word to its end.
    auto trailingContext = [&](size_t k) -> std::optional<QString> {
        if (k == 0 || !all[k - 1].isEqual)
            return std::nullopt;
        const MergedRun& run = all[k - 1];
        for (qsizetype i = run.oldEnd - 1; i >= run.oldBegin; --i)
            if (isWord(oldText(i, i + 1)))
                return oldText(i, run.oldEnd).toString();
        return std::nullopt;
    };
    // The equal tokens of the run after a change, from its start through its first word.
    auto leadingContext = [&](size_t k) -> std::optional<QString> {
        if (k + 1 >= all.size() || !all[k + 1].isEqual)
            return std::nullopt;
        const MergedRun& run = all[k + 1];
        for (qsizetype i = run.oldBegin; i < run.oldEnd; ++i)
            if (isWord(oldText(i, i + 1)))
                return oldText(run.oldBegin, i + 1).toString();
        return std::nullopt;
    };
    QList<Edit> out;
    out.reserve(qsizetype(all.size()));
    for (size_t k = 0; k < all.size(); ++k) {
        const MergedRun& run = all[k];
        if (run.isEqual) {
            out.append(EqualEdit{oldText(run.oldBegin, run.oldEnd).toString()});
            continue;
        }
        const QString d = oldText(run.oldBegin, run.oldEnd).toString();
        const QString& ins = run.inserted;
        // A change of whitespace alone is reported as equal text. The old whitespace is kept if
        // either side has a line break, otherwise the new is used: "\n" to " " stays "\n", while
        // two spaces to one becomes one.
        if (isAllWhiteSpace(d) && isAllWhiteSpace(ins)) {
            out.append(EqualEdit{containsLineBreak(d) || containsLineBreak(ins) ? d : ins});
            continue;
        }
        const QString dt = text::trimmed(d);
        const QString it = text::trimmed(ins);
        if (run.hasDeleted() && run.hasInserted && !dt.isEmpty() && !it.isEmpty()) {
            out.append(ChangeEdit{d, ins, {dt, it}});
            continue;
        }
        ChangeHunk hunk{dt, it};
        // The word before is preferred and the one after is the fallback. With no word in either
        // adjacent equal run, the hunk stays the trimmed texts. The edit's own deleted and
        // inserted strings remain untrimmed.
        if (auto before = trailingContext(k)) {
            hunk = {text::trimmed(*before + d), text::trimmed(*before + ins)};
        } else if (auto after = leadingContext(k)) {
            hunk = {text::trimmed(d + *after), text::trimmed(ins + *after)};
        }
        out.append(ChangeEdit{d, ins, hunk});
    }
    return out;
}

// Reads the stretches before merging, so "big cat" to "red dog" counts 2 although segments shows
// one replacement.
int Comparison::changeCount() const {
    int count = 0;
    for (const Stretch& s : m_stretches) {
        if (s.isEqual)
            continue;
        if (!text::isBlank(oldText(s.oldBegin, s.oldEnd)) || !text::isBlank(newText(s.newBegin, s.newEnd)))
            ++count;
    }
    return count;
}

QSet<int> Comparison::changedWordIndices() const {
    QSet<int> out;
    // k numbers the words of the new text. Equal stretches are counted on their old tokens, which
    // match the new ones one for one, and deleted words take no number. "a cat" to "a big cat"
    // gives {1}.
    int k = 0;
    for (const Stretch& s : m_stretches) {
        if (s.isEqual) {
            for (qsizetype i = s.oldBegin; i < s.oldEnd; ++i)
                if (isWord(oldText(i, i + 1)))
                    ++k;
            continue;
        }
        for (qsizetype i = s.newBegin; i < s.newEnd; ++i)
            if (isWord(newText(i, i + 1)))
                out.insert(k++);
    }
    return out;
}

std::shared_ptr<const Comparison> compare(QStringView from, QStringView to) {
    if (auto known = recentComparisons().find(from, to))
        return known;
    // The alignment runs without the lock, so a long one does not hold up other threads. Two
    // threads that miss on the same pair may each build it, with the same result.
    auto made = std::make_shared<const Comparison>(from.toString(), to.toString());
    recentComparisons().add(made);
    return made;
}

QList<DiffSegment> segments(QStringView from, QStringView to) {
    // The temporary pointer keeps the comparison alive for the call, and the segments own their
    // strings, so nothing returned points back into it.
    return compare(from, to)->segments();
}

QList<Edit> edits(QStringView from, QStringView to) {
    return compare(from, to)->edits();
}

// Hunks come in text order, without whitespace-only changes, since edits reports those as equal.
QList<ChangeHunk> hunks(QStringView from, QStringView to) {
    QList<ChangeHunk> out;
    for (const Edit& edit : edits(from, to))
        if (const auto* change = std::get_if<ChangeEdit>(&edit))
            out.append(change->hunk);
    return out;
}

int changeCount(QStringView from, QStringView to) {
    return compare(from, to)->changeCount();
}

QSet<int> changedWordIndices(QStringView from, QStringView to) {
    return compare(from, to)->changedWordIndices();
}

int wordCount(QStringView text) {
    int count = 0;
    // Counts on views as the text is cut, adding 1 for a word and 0 otherwise, so no token is
    // copied.
    cut(text, [&](qsizetype start, qsizetype end) { count += isWord(text.mid(start, end - start)); });
    return count;
}

} // namespace corvane::WordDiff
