#include "kit/diff/WordDiff.h"

#include "kit/diff/SuffixLcsTable.h"
#include "kit/text/TextRules.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <vector>

namespace corvane::WordDiff {

namespace {

enum class TokenClass { none, word, whitespace, other };

bool isWordScalar(char32_t c) {
    return QChar::isLetterOrNumber(c);
}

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
QString canonicalKey(const QString& token) {
    for (QChar c : token)
        if (c.unicode() >= 0x300)
            return text::canonical(token);
    return token;
}

void appendEqual(QList<Run>& runs, const QString& token) {
    if (runs.isEmpty() || runs.last().equal.isEmpty())
        runs.append(Run{});
    runs.last().equal.append(token);
}

Run& changeRun(QList<Run>& runs) {
    if (runs.isEmpty() || !runs.last().equal.isEmpty())
        runs.append(Run{});
    return runs.last();
}

bool isReplacement(const Run& run) {
    return run.equal.isEmpty() && !run.deleted.isEmpty() && !run.inserted.isEmpty();
}

bool isWhitespaceOnly(const QStringList& tokens) {
    for (const QString& token : tokens)
        if (!isAllWhiteSpace(token))
            return false;
    return true;
}

QList<Run> mergingNeighbouringReplacements(const QList<Run>& runs) {
    QList<Run> out;
    out.reserve(runs.size());
    for (qsizetype k = 0; k < runs.size(); ++k) {
        const Run& run = runs[k];
        const bool absorbable = !run.equal.isEmpty() && isWhitespaceOnly(run.equal) && !out.isEmpty() &&
                                isReplacement(out.last()) && k + 1 < runs.size() &&
                                isReplacement(runs[k + 1]);
        if (absorbable) {
            Run& last = out.last();
            last.deleted += run.equal;
            last.deleted += runs[k + 1].deleted;
            last.inserted += run.equal;
            last.inserted += runs[k + 1].inserted;
            ++k;
            continue;
        }
        out.append(run);
    }
    return out;
}

// The comparisons of the last few text pairs, most recent first. A result's diff, score, review and change
// count all align the same two texts; each pair is aligned once.
class RecentComparisons {
public:
    std::shared_ptr<const Comparison> find(QStringView from, QStringView to) {
        const QMutexLocker lock(&m_mutex);
        for (qsizetype k = 0; k < m_entries.size(); ++k) {
            if (m_entries[k].from == from && m_entries[k].to == to) {
                if (k > 0)
                    m_entries.move(k, 0);
                return m_entries.first().comparison;
            }
        }
        return nullptr;
    }
    void add(QStringView from, QStringView to, std::shared_ptr<const Comparison> comparison) {
        const QMutexLocker lock(&m_mutex);
        m_entries.prepend({from.toString(), to.toString(), std::move(comparison)});
        if (m_entries.size() > capacity)
            m_entries.removeLast();
    }

private:
    static constexpr qsizetype capacity = 8;
    struct Entry {
        QString from;
        QString to;
        std::shared_ptr<const Comparison> comparison;
    };
    QMutex m_mutex;
    QList<Entry> m_entries; // guarded by m_mutex
};

RecentComparisons& recentComparisons() {
    static RecentComparisons recent;
    return recent;
}

// The equal tokens of the run before a change, from its last word to its end.
std::optional<QString> trailingContext(const Run* run) {
    if (!run)
        return std::nullopt;
    for (qsizetype i = run->equal.size() - 1; i >= 0; --i)
        if (isWord(run->equal[i]))
            return run->equal.mid(i).join(QString());
    return std::nullopt;
}

// The equal tokens of the run after a change, from its start through its first word.
std::optional<QString> leadingContext(const Run* run) {
    if (!run)
        return std::nullopt;
    for (qsizetype i = 0; i < run->equal.size(); ++i)
        if (isWord(run->equal[i]))
            return run->equal.mid(0, i + 1).join(QString());
    return std::nullopt;
}

// Hands the UTF-16 range of each token, in order, to `take`.
template <class Take> void cut(QStringView text, Take&& take) {
    if (text.isEmpty())
        return;
    const QList<qsizetype> bounds = text::graphemeBoundaries(text);
    qsizetype start = 0;
    TokenClass current = TokenClass::none;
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
        close(b);
        current = TokenClass::other;
        close(e);
        current = TokenClass::none;
    }
    close(text.size());
}

// A text compared with itself, below the cap, is one equal stretch: its segments and count need no tokens.
bool isUnchanged(QStringView from, QStringView to) {
    if (from.isEmpty() || from != to)
        return false;
    qint64 count = 0;
    cut(from, [&](qsizetype, qsizetype) { ++count; });
    return count * count <= maxAlignedCells;
}

} // namespace

QStringList tokenize(QStringView text) {
    QStringList tokens;
    cut(text,
        [&](qsizetype start, qsizetype end) { tokens.append(text.mid(start, end - start).toString()); });
    return tokens;
}

bool isWord(QStringView token) {
    return !token.isEmpty() && isWordScalar(text::scalarAt(token, 0));
}

QList<Run> runs(const QStringList& o, const QStringList& w) {
    const qsizetype n = o.size();
    const qsizetype m = w.size();
    QList<Run> out;
    if (n > 0 && m > 0 && qint64(n) * qint64(m) > maxAlignedCells) {
        out.append(Run{{}, o, w});
        return out;
    }

    QHash<QString, int> ids;
    auto idOf = [&](const QString& token) {
        const QString key = canonicalKey(token);
        auto it = ids.constFind(key);
        if (it != ids.constEnd())
            return it.value();
        const int id = int(ids.size());
        ids.insert(key, id);
        return id;
    };
    std::vector<int> oi(n), wi(m);
    for (qsizetype i = 0; i < n; ++i)
        oi[i] = idOf(o[i]);
    for (qsizetype j = 0; j < m; ++j)
        wi[j] = idOf(w[j]);

    // A common beginning is matched token by token whatever follows (the walk below takes equal tokens
    // first, and the table of the rest does not depend on it), so only the rest needs the table: identical
    // or nearly identical texts cost no more than reading them.
    qsizetype prefix = 0;
    while (prefix < n && prefix < m && oi[prefix] == wi[prefix])
        ++prefix;
    for (qsizetype k = 0; k < prefix; ++k)
        appendEqual(out, o[k]);

    // Only the rest needs lengths, and only when both sides have a rest.
    std::optional<SuffixLcsTable> table;
    if (prefix < n && prefix < m)
        table.emplace(std::span(oi).subspan(size_t(prefix)), std::span(wi).subspan(size_t(prefix)),
                      int(ids.size()));
    auto at = [&](qsizetype i, qsizetype j) { return table->at(i - prefix, j - prefix); };

    qsizetype i = prefix, j = prefix;
    while (i < n) {
        if (j < m && oi[i] == wi[j]) {
            appendEqual(out, o[i]);
            ++i;
            ++j;
        } else if (j < m && at(i + 1, j) < at(i, j + 1)) {
            changeRun(out).inserted.append(w[j]);
            ++j;
        } else {
            changeRun(out).deleted.append(o[i]);
            ++i;
        }
    }
    for (; j < m; ++j)
        changeRun(out).inserted.append(w[j]);
    return out;
}

std::shared_ptr<const Comparison> compare(QStringView from, QStringView to) {
    if (auto known = recentComparisons().find(from, to))
        return known;
    const QStringList oldTokens = tokenize(from);
    auto made = std::make_shared<Comparison>();
    // A text compared with itself (a review with nothing accepted yet) is cut once: one equal run, as the
    // alignment gives below the cap.
    const qint64 cells = qint64(oldTokens.size()) * qint64(oldTokens.size());
    if (from == to && !oldTokens.isEmpty() && cells <= maxAlignedCells)
        made->runs = {Run{oldTokens, {}, {}}};
    else
        made->runs = runs(oldTokens, tokenize(to));
    made->merged = mergingNeighbouringReplacements(made->runs);
    for (const QString& token : oldTokens)
        if (isWord(token))
            ++made->oldWordCount;
    recentComparisons().add(from, to, made);
    return made;
}

QList<DiffSegment> segments(QStringView from, QStringView to) {
    if (isUnchanged(from, to))
        return {{DiffSegment::Kind::equal, from.toString()}};
    const auto comparison = compare(from, to);
    QList<DiffSegment> out;
    for (const Run& run : comparison->merged) {
        if (!run.equal.isEmpty())
            out.append({DiffSegment::Kind::equal, run.equal.join(QString())});
        if (!run.deleted.isEmpty())
            out.append({DiffSegment::Kind::deletion, run.deleted.join(QString())});
        if (!run.inserted.isEmpty())
            out.append({DiffSegment::Kind::insertion, run.inserted.join(QString())});
    }
    return out;
}

QList<Edit> edits(QStringView from, QStringView to) {
    const auto comparison = compare(from, to);
    const QList<Run>& all = comparison->merged;
    QList<Edit> out;
    out.reserve(all.size());
    for (qsizetype k = 0; k < all.size(); ++k) {
        const Run& run = all[k];
        if (!run.equal.isEmpty()) {
            out.append(EqualEdit{run.equal.join(QString())});
            continue;
        }
        const QString d = run.deleted.join(QString());
        const QString ins = run.inserted.join(QString());
        if (isAllWhiteSpace(d) && isAllWhiteSpace(ins)) {
            out.append(EqualEdit{containsLineBreak(d) || containsLineBreak(ins) ? d : ins});
            continue;
        }
        const QString dt = text::trimmed(d);
        const QString it = text::trimmed(ins);
        if (!run.deleted.isEmpty() && !run.inserted.isEmpty() && !dt.isEmpty() && !it.isEmpty()) {
            out.append(ChangeEdit{d, ins, {dt, it}});
            continue;
        }
        ChangeHunk hunk{dt, it};
        if (auto before = trailingContext(k > 0 ? &all[k - 1] : nullptr)) {
            hunk = {text::trimmed(*before + d), text::trimmed(*before + ins)};
        } else if (auto after = leadingContext(k + 1 < all.size() ? &all[k + 1] : nullptr)) {
            hunk = {text::trimmed(d + *after), text::trimmed(ins + *after)};
        }
        out.append(ChangeEdit{d, ins, hunk});
    }
    return out;
}

QList<ChangeHunk> hunks(QStringView from, QStringView to) {
    QList<ChangeHunk> out;
    for (const Edit& edit : edits(from, to))
        if (const auto* change = std::get_if<ChangeEdit>(&edit))
            out.append(change->hunk);
    return out;
}

int changeCount(QStringView from, QStringView to) {
    if (isUnchanged(from, to))
        return 0;
    return compare(from, to)->changeCount();
}

int Comparison::changeCount() const {
    int count = 0;
    for (const Run& run : runs) {
        if (!run.equal.isEmpty())
            continue;
        if (!isWhitespaceOnly(run.deleted) || !isWhitespaceOnly(run.inserted))
            ++count;
    }
    return count;
}

QSet<int> changedWordIndices(QStringView from, QStringView to) {
    const auto comparison = compare(from, to);
    QSet<int> out;
    int k = 0;
    for (const Run& run : comparison->runs) {
        for (const QString& token : run.equal)
            if (isWord(token))
                ++k;
        for (const QString& token : run.inserted)
            if (isWord(token))
                out.insert(k++);
    }
    return out;
}

int wordCount(QStringView text) {
    int count = 0;
    for (const QString& token : tokenize(text))
        if (isWord(token))
            ++count;
    return count;
}

} // namespace corvane::WordDiff
