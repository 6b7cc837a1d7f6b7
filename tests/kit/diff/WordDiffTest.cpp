/*
 * Tests the word diff from the bottom up: cutting text into tokens, aligning two token lists into
 * runs, and deriving segments, hunks, edits and counts from them. Joining the tokens must give the
 * text back, and the segments must rebuild both sides. The fast alignment is compared with a plain
 * full-table version on random input, and kept comparisons with freshly aligned ones, also across
 * threads. Above a limit on table size the alignment is given up and the whole text counts as
 * replaced.
 */
#include "kit/diff/WordDiff.h"

#include "kit/text/TextRules.h"
#include "support/DiffSegments.h"
#include "support/Printers.h"

#include <QtConcurrent/QtConcurrentMap>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace corvane;
using namespace corvane::testing;
using Kind = DiffSegment::Kind;

namespace {

QString q(const char16_t* s) {
    return QString::fromUtf16(s);
}

} // namespace

TEST(WordDiff, TokenizesWordsJoinersSpacingAndSymbols) {
    struct Case {
        const char16_t* text;
        QStringList tokens;
    };
    // An apostrophe or hyphen joins only when it stands singly between letters or digits; at an
    // edge or doubled it is a token of its own. A full stop does not join, so "3.14" gives three
    // tokens. A run of white space is one token, and a combining accent or skin tone stays with
    // its base character.
    const Case cases[] = {
        {u"", {}},
        {u"l'homme", {"l'homme"}},
        {u"aujourd\u2019hui", {q(u"aujourd\u2019hui")}},
        {u"well-known rock'n'roll 2-3", {"well-known", " ", "rock'n'roll", " ", "2-3"}},
        {u"'quoted'", {"'", "quoted", "'"}},
        {u"word-", {"word", "-"}},
        {u"a--b", {"a", "-", "-", "b"}},
        {u"...", {".", ".", "."}},
        {u"3.14", {"3", ".", "14"}},
        {u"a  \nb", {"a", "  \n", "b"}},
        {u"e\u0301t\u00e9!", {q(u"e\u0301t\u00e9"), "!"}},
        {u"\r\nx", {"\r\n", "x"}},
        {u"👍🏽ok", {q(u"👍🏽"), "ok"}},
    };
    for (const auto& c : cases) {
        const QStringList tokens = WordDiff::tokenize(q(c.text));
        EXPECT_EQ(tokens, c.tokens) << q(c.text).toStdString();
        // No character may be lost or altered, since the segments are later joined back into the
        // texts.
        EXPECT_EQ(tokens.join(QString()), q(c.text));
    }
    // Punctuation and spacing are tokens but not words: "Hello, world!" has five tokens and two
    // words.
    EXPECT_EQ(WordDiff::wordCount(u"Hello, world!"), 2);
    EXPECT_EQ(WordDiff::wordCount(u"l'homme"), 1);
}

TEST(WordDiff, SegmentsHunksAndCountsOfTheWorkedExamples) {
    struct Case {
        const char16_t* from;
        const char16_t* to;
        QList<DiffSegment> segments;
        QList<ChangeHunk> hunks;
        int changes;
    };
    // Hunks and changes count differently: "has went" to "have gone" is one hunk but two changes.
    // A pure insertion or deletion borrows a neighbouring word, so that neither side of the hunk
    // is empty: the one before it, as in "is very" to "is", or the one after it at the start of
    // the text. With no neighbour, as for "abc" against nothing, one side stays empty. Spacing
    // edits appear in the segments but give no hunk and no change.
    const Case cases[] = {
        {u"", u"", {}, {}, 0},
        {u"", u"abc", {ins(u"abc")}, {{"", "abc"}}, 1},
        {u"abc", u"", {del(u"abc")}, {{"abc", ""}}, 1},
        {u"same text", u"same text", {eq(u"same text")}, {}, 0},
        {u"Hello world", u"Hello, world", {eq(u"Hello"), ins(u","), eq(u" world")}, {{"Hello", "Hello,"}}, 1},
        {u"I has went",
         u"I have gone",
         {eq(u"I "), del(u"has went"), ins(u"have gone")},
         {{"has went", "have gone"}},
         2},
        {u"It is very big", u"It is big", {eq(u"It is "), del(u"very "), eq(u"big")}, {{"is very", "is"}}, 1},
        {u"big", u"Very big", {ins(u"Very "), eq(u"big")}, {{"big", "Very big"}}, 1},
        {u"a  b", u"a b", {eq(u"a"), del(u"  "), ins(u" "), eq(u"b")}, {}, 0},
        {u"paris", u"Paris", {del(u"paris"), ins(u"Paris")}, {{"paris", "Paris"}}, 1},
        {u"caf\u00e9", u"cafe\u0301", {eq(u"caf\u00e9")}, {}, 0},
    };
    for (const auto& c : cases) {
        const QString from = q(c.from), to = q(c.to);
        SCOPED_TRACE(from.toStdString() + " -> " + to.toStdString());
        const auto segments = WordDiff::segments(from, to);
        EXPECT_EQ(segments, c.segments);
        EXPECT_EQ(WordDiff::hunks(from, to), c.hunks);
        EXPECT_EQ(WordDiff::changeCount(from, to), c.changes);
        // Equal and deleted pieces make up the old text, equal and inserted pieces the new one.
        QString oldSide, newSide;
        for (const auto& s : segments) {
            EXPECT_FALSE(s.text.isEmpty());
            if (s.kind != Kind::insertion)
                oldSide += s.text;
            if (s.kind != Kind::deletion)
                newSide += s.text;
        }
        EXPECT_EQ(oldSide, from);
        EXPECT_TRUE(text::canonicallyEqual(newSide, to)); // equal pieces are the old side's
    }
    // These indices count words, not tokens: "has" is token 2 but word 1.
    EXPECT_EQ(WordDiff::changedWordIndices(u"I has went", u"I have gone"), (QSet<int>{1, 2}));
}

TEST(WordDiff, SpacingEditsKeepLineBreaksAndCarryNoHunk) {
    using WordDiff::EqualEdit;
    // Unlike the segments, which show the two spacings as a deletion and an insertion, the edits
    // carry a single equal piece. Here it takes the new text's single space.
    const QList<WordDiff::Edit> spaces{EqualEdit{"a"}, EqualEdit{" "}, EqualEdit{"b"}};
    EXPECT_EQ(WordDiff::edits(u"a  b", u"a b"), spaces);
    // A line break in the old text wins over the new text's space, so paragraphs survive a
    // correction that flattens them.
    const QList<WordDiff::Edit> lineBreak{EqualEdit{"a"}, EqualEdit{"\n"}, EqualEdit{"b"}};
    EXPECT_EQ(WordDiff::edits(u"a\nb", u"a b"), lineBreak);
}

TEST(WordDiff, AlignmentStopsAtTheCellCap) {
    auto words = [](int count) {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << QStringLiteral("w%1").arg(i);
        return parts.join(u' '); // count words + count-1 spaces
    };
    // 1000 words and 999 spaces: 1999 tokens; one more word gives 2001.
    const QString a = words(1000) + QStringLiteral(" x"); // 2001 tokens
    const QString b = words(1000);                        // 1999 tokens
    // 2001 * 1999 is 3 999 999 cells, which still fits under the cap.
    EXPECT_LE(qint64(WordDiff::tokenize(a).size()) * WordDiff::tokenize(b).size(), WordDiff::maxAlignedCells);
    EXPECT_EQ(WordDiff::changeCount(a, b), 1);

    const QString big = words(1000) + QStringLiteral(" y"); // 2001 tokens
    // 2001 * 2001 is 4 004 001 cells, over the cap. Even identical texts then come back as one
    // full deletion and one full insertion, so a caller can't conclude from such a result that
    // anything differs.
    const auto capped = WordDiff::segments(big, big);
    ASSERT_EQ(capped.size(), 2);
    EXPECT_EQ(capped[0], (DiffSegment{Kind::deletion, big}));
    EXPECT_EQ(capped[1], (DiffSegment{Kind::insertion, big}));
    EXPECT_EQ(WordDiff::changeCount(big, big), 1);
}

// The alignment skips the table over a common beginning and keeps the lengths of the rest as bit rows; it
// must still give exactly the runs of the walk over the whole table, which prefers a match, then a deletion
// on ties.
TEST(WordDiff, AlignmentIsTheWalkOverTheWholeTable) {
    auto reference = [](const QStringList& o, const QStringList& w) {
        const qsizetype n = o.size(), m = w.size();
        // Cell [i][j] holds the length of the longest common subsequence of the tokens from i and
        // from j on. The extra row and column of zeros stand for an exhausted side, so i + 1 and j
        // + 1 are always valid indices.
        std::vector<std::vector<int>> at(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
        // Filled from the end, because each cell needs its neighbours below and to the right.
        for (qsizetype i = n - 1; i >= 0; --i)
            for (qsizetype j = m - 1; j >= 0; --j)
                at[i][j] = o[i] == w[j] ? at[i + 1][j + 1] + 1 : std::max(at[i + 1][j], at[i][j + 1]);
        QList<WordDiff::Run> out;
        // Opens a new run only when equal text turns into changed text or back, so neighbouring
        // deletions and insertions share one run. Each opened run gets a token at once, which is
        // why an empty equal list identifies a changed run.
        auto run = [&](bool equal) -> WordDiff::Run& {
            const bool lastIsEqual = !out.isEmpty() && !out.last().equal.isEmpty();
            if (out.isEmpty() || lastIsEqual != equal)
                out.append(WordDiff::Run{});
            return out.last();
        };
        qsizetype i = 0, j = 0;
        // The comparison is strict, so a tie deletes. For "a b" against "b a", without the spaces,
        // both neighbours hold 1: "a" is deleted, "b" matches, and "a" is inserted by the loop
        // below.
        while (i < n) {
            if (j < m && o[i] == w[j])
                run(true).equal.append(o[i++]), ++j;
            else if (j < m && at[i + 1][j] < at[i][j + 1])
                run(false).inserted.append(w[j++]);
            else
                run(false).deleted.append(o[i++]);
        }
        // The old side is used up, so what is left of the new side is inserted, in the current run
        // if that is already a changed one.
        for (; j < m; ++j)
            run(false).inserted.append(w[j]);
        return out;
    };
    // Shared beginnings of every length, then endings from a small alphabet so ties and repeats abound;
    // the longer ones span several 64-bit words of a row, carries across them included.
    std::mt19937 random(17);
    // The fixed seed and the plain modulo, with no library distribution, give the same token lists
    // on each run and platform, so a failure can be repeated.
    const QStringList alphabet{"a", " ", "b", "c", ","};
    auto tokens = [&](int count) {
        QStringList out;
        for (int k = 0; k < count; ++k)
            out.append(alphabet[int(random() % alphabet.size())]);
        return out;
    };
    struct Shape {
        int rounds;
        int sharedUpTo;
        int restUpTo;
    };
    // The limits are exclusive because they are used as a modulus. The first shape draws up to 5
    // shared and 7 further tokens; the second draws up to 199 further tokens, which need four
    // 64-bit words.
    for (const Shape shape : {Shape{400, 6, 8}, Shape{60, 3, 200}}) {
        for (int round = 0; round < shape.rounds; ++round) {
            const QStringList shared = tokens(int(random() % shape.sharedUpTo));
            const QStringList o = shared + tokens(int(random() % shape.restUpTo));
            const QStringList w = shared + tokens(int(random() % shape.restUpTo));
            EXPECT_EQ(WordDiff::runs(o, w), reference(o, w))
                << o.join('|').toStdString() << " / " << w.join('|').toStdString();
        }
    }
    const QStringList same{"x", " ", "y", "."};
    // Here the common beginning is the whole input, leaving nothing to align.
    EXPECT_EQ(WordDiff::runs(same, same), (QList<WordDiff::Run>{{same, {}, {}}}));
}

// Comparisons are kept for reuse by both texts, and a text compared with itself is cut once: a pair read
// again, after others pushed it out or from other threads, gives what aligning its tokens anew gives.
TEST(WordDiff, KeptComparisonsBelongToTheirPair) {
    QList<std::pair<QString, QString>> pairs;
    // The remainders repeat, so the 72 entries hold just 20 different pairs and each is asked for
    // several times, with others in between. The same base also appears as the old side of
    // different pairs, which would expose a result kept under one text alone.
    for (int k = 0; k < 24; ++k) {
        const QString base = QStringLiteral("The cat sat on the mat number %1 today.").arg(k % 4);
        pairs.append({base, QStringLiteral("The cats sit on a mat number %1 today!").arg(k % 3)});
        pairs.append({base, base + QStringLiteral(" Then left.")});
        pairs.append({base, base});
    }
    // Aligns fresh tokens for comparison, and returns a bool so that worker threads make no
    // assertions themselves.
    auto agrees = [](const std::pair<QString, QString>& pair) {
        const auto comparison = WordDiff::compare(pair.first, pair.second);
        return comparison->runs() ==
                   WordDiff::runs(WordDiff::tokenize(pair.first), WordDiff::tokenize(pair.second)) &&
               comparison->oldWordCount() == WordDiff::wordCount(pair.first);
    };
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& pair : pairs)
            EXPECT_TRUE(agrees(pair)) << pair.first.toStdString() << " / " << pair.second.toStdString();
    const QList<bool> fromThreads = QtConcurrent::blockingMapped(pairs + pairs + pairs, agrees);
    EXPECT_FALSE(fromThreads.contains(false));
}
