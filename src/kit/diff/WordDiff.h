#pragma once

#include "kit/diff/ChangeHunk.h"
#include "kit/diff/DiffSegment.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <memory>
#include <variant>
#include <vector>

// The one word-level difference engine. Texts are cut into word tokens, whitespace runs and single other
// characters (grapheme clusters); the token lists are aligned by a longest-common-subsequence table. Tokens
// partition their text exactly. Pure functions, callable from any thread: the few comparisons kept for
// reuse are guarded by a lock of their own.
namespace corvane::WordDiff {

// One stretch of an alignment: either only `equal` is non-empty, or `equal` is empty and the change lists are
// not.
struct Run {
    QStringList equal;
    QStringList deleted;
    QStringList inserted;

    bool operator==(const Run&) const = default;
};

struct EqualEdit {
    QString text;
    bool operator==(const EqualEdit&) const = default;
};

struct ChangeEdit {
    QString deleted;
    QString inserted;
    ChangeHunk hunk;
    bool operator==(const ChangeEdit&) const = default;
};

using Edit = std::variant<EqualEdit, ChangeEdit>;

// Above this product of token counts, the alignment degrades to one replacement of the whole text.
inline constexpr qint64 maxAlignedCells = 4'000'000;

QStringList tokenize(QStringView text);
bool isWord(QStringView token);
QList<Run> runs(const QStringList& oldTokens, const QStringList& newTokens);

// One alignment of two texts, kept as token positions in the texts it holds: reading it copies no token.
class Comparison {
public:
    Comparison(QString from, QString to);

    const QString& from() const { return m_from; }
    const QString& to() const { return m_to; }

    // As `runs` aligns the two texts' tokens.
    QList<Run> runs() const;
    QList<DiffSegment> segments() const;
    QList<Edit> edits() const;
    int changeCount() const;
    QSet<int> changedWordIndices() const;
    int oldWordCount() const { return m_oldWordCount; }

    // A stretch of the alignment in token positions: equal tokens, or the old tokens a change removes and
    // the new ones it inserts (either side may be empty).
    struct Stretch {
        bool isEqual = false;
        qsizetype oldBegin = 0;
        qsizetype oldEnd = 0;
        qsizetype newBegin = 0;
        qsizetype newEnd = 0;
    };

private:
    struct MergedRun;
    std::vector<MergedRun> mergedRuns() const;
    QStringView oldText(qsizetype begin, qsizetype end) const;
    QStringView newText(qsizetype begin, qsizetype end) const;

    QString m_from;
    QString m_to;
    std::vector<qsizetype> m_oldCuts; // token k of `from` spans [m_oldCuts[k], m_oldCuts[k + 1])
    std::vector<qsizetype> m_newCuts;
    std::vector<Stretch> m_stretches;
    int m_oldWordCount = 0;
};

// The last few pairs of texts compared are kept: a result's diff, score, review and change count all read
// the same pair, which is then aligned once.
std::shared_ptr<const Comparison> compare(QStringView from, QStringView to);

QList<DiffSegment> segments(QStringView from, QStringView to);
QList<Edit> edits(QStringView from, QStringView to);
QList<ChangeHunk> hunks(QStringView from, QStringView to);
// Change runs holding something other than whitespace, before neighbouring replacements are merged.
int changeCount(QStringView from, QStringView to);
// Positions, among the word tokens of `to`, of the words that are new or changed.
QSet<int> changedWordIndices(QStringView from, QStringView to);
int wordCount(QStringView text);

} // namespace corvane::WordDiff
