/*
 * Pins down how a correction is shown as equal, deleted and inserted pieces, and how a text is
 * scored from its changes. The final diff follows the explanations when their replacements turn
 * the original into the corrected text, spacing aside; otherwise it is the plain word diff. The
 * progress diff takes a half-written correction and leaves what it has not reached as equal text.
 * The cases are tables of literals built by the small helpers, so each one stands alone.
 */
#include "kit/diff/CorrectionDiff.h"
#include "kit/diff/WritingScore.h"
#include "kit/models/Explanation.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace corvane;
using Kind = DiffSegment::Kind;

namespace {

Explanation change(const char16_t* wrong, const char16_t* right) {
    Explanation e;
    e.wrong = QString::fromUtf16(wrong);
    e.right = QString::fromUtf16(right);
    return e;
}

// These three helpers read up to the terminating null, so they need terminated literals.
DiffSegment eq(const char16_t* s) {
    return {Kind::equal, QString::fromUtf16(s)};
}
DiffSegment del(const char16_t* s) {
    return {Kind::deletion, QString::fromUtf16(s)};
}
DiffSegment ins(const char16_t* s) {
    return {Kind::insertion, QString::fromUtf16(s)};
}

} // namespace

TEST(CorrectionDiff, FollowsExplanationSpansOrFallsBackToTheWordDiff) {
    struct Case {
        const char16_t* original;
        const char16_t* corrected;
        QList<Explanation> explanations;
        QList<DiffSegment> expected;
    };
    // The word diff joins neighbouring word changes and the space between them into one pair,
    // while explanation spans keep "has" and "went" apart. That difference shows which path
    // produced a result.
    const QList<DiffSegment> hasWentWordDiff{eq(u"I "), del(u"has went"), ins(u"have gone"), eq(u" home")};
    // Explanations may come in another order than the text, as "went" before "has" does. "a" must
    // match a whole word, so the "a" inside "Papa" is passed over. An unexplained change, a
    // repeated explanation with no second "has" to match, an absent or empty wrong text, or a
    // replacement that changes nothing sends the whole text to the word diff.
    const Case cases[] = {
        {u"the the cat", u"the cat", {change(u"the the", u"the")}, {eq(u"the "), del(u"the"), eq(u" cat")}},
        {u"I has went home",
         u"I have gone home",
         {change(u"went", u"gone"), change(u"has", u"have")},
         {eq(u"I "), del(u"has"), ins(u"have"), eq(u" "), del(u"went"), ins(u"gone"), eq(u" home")}},
        {u"I has went home", u"I have gone home", {change(u"has", u"have")}, hasWentWordDiff},
        {u"I has went home", u"I have gone home", {}, hasWentWordDiff},
        {u"a a b", u"a b", {change(u"a", u"")}, {del(u"a"), eq(u" a b")}},
        {u"Il est la .", u"Il est l\u00e0.", {change(u"la", u"l\u00e0")},
         {eq(u"Il est "), del(u"la"), ins(u"l\u00e0"), eq(u" .")}},
        {u"Papa a faim", u"Papa \u00e0 faim", {change(u"a", u"\u00e0")},
         {eq(u"Papa "), del(u"a"), ins(u"\u00e0"), eq(u" faim")}},
        {u"I has went home", u"I have gone home", {change(u"has", u"have"), change(u"has", u"have")}, hasWentWordDiff},
        {u"I has went home", u"I have gone home", {change(u"was", u"have")}, hasWentWordDiff},
        {u"I has went home", u"I have gone home", {change(u"has", u"has")}, hasWentWordDiff},
        {u"I has went home", u"I have gone home", {change(u"", u"have")}, hasWentWordDiff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.original).toStdString());
        EXPECT_EQ(CorrectionDiff::segments(QString::fromUtf16(c.original), QString::fromUtf16(c.corrected),
                                           c.explanations),
                  c.expected);
    }
}

TEST(CorrectionDiff, ProgressShowsChangesUpToTheLastMatchedWord) {
    const QString original = QStringLiteral("The cat sat on the mat.");
    const QList<DiffSegment> whole{{Kind::equal, original}};
    // "cats" has no matched word after it yet, so it may still be growing and the original stays
    // whole. Once "sat" matches, the change before it is settled and shown, and the rest stays
    // equal.
    EXPECT_EQ(CorrectionDiff::progress(original, QStringLiteral("The cats")), whole);
    EXPECT_EQ(CorrectionDiff::progress(original, QStringLiteral("The cats sat")),
              (QList<DiffSegment>{eq(u"The "), del(u"cat"), ins(u"cats"), eq(u" sat on the mat.")}));
    EXPECT_EQ(CorrectionDiff::progress(original, QString()), whole);
    // Both texts contain a space, but a matching space is not a matched word.
    EXPECT_EQ(CorrectionDiff::progress(original, QStringLiteral("Nothing alike")), whole);
    // An empty original still gives one segment, with empty text, not an empty list.
    EXPECT_EQ(CorrectionDiff::progress(QString(), QStringLiteral("x")), (QList<DiffSegment>{eq(u"")}));

    const QString longText = QStringLiteral("word ").repeated(300); // 600 tokens
    const QString draft = QStringLiteral("word ").repeated(250);    // 500 tokens: 300 000 cells
    EXPECT_EQ(CorrectionDiff::progress(longText, draft), (QList<DiffSegment>{{Kind::equal, longText}}));
}

TEST(WritingScore, LosesEighteenPointsPerChangeScaledByLength) {
    auto sentence = [](int words) {
        QStringList parts;
        for (int i = 0; i < words; ++i)
            parts << QStringLiteral("w%1").arg(i);
        return parts.join(u' ');
    };
    // Replaces words 0, 2, 4 and so on, so (changes - 1) * 2 must stay below the word count: 6
    // changes in 13 words reach index 10.
    auto changed = [&](int words, int changes) {
        QStringList parts = sentence(words).split(u' ');
        for (int i = 0; i < changes; ++i)
            parts[i * 2] = QStringLiteral("x%1").arg(i); // every other word, so changes stay apart
        return parts.join(u' ');
    };
    struct Case {
        int words, changes, score;
    };
    // Short texts pay the full 18 points: 3 changes in 13 words cost 54 and leave 46, and 6 would
    // cost 108, so the score stops at 0. One change costs 12 points in 20 words and 7 in 36.
    for (const Case c : {Case{5, 0, 100}, Case{5, 1, 82}, Case{20, 1, 88}, Case{36, 1, 93}, Case{13, 3, 46},
                         Case{13, 6, 0}}) {
        EXPECT_EQ(WritingScore::score(sentence(c.words), changed(c.words, c.changes)), c.score)
            << c.words << " words, " << c.changes << " changes";
    }
    // An edit of spacing alone costs nothing.
    EXPECT_EQ(WritingScore::score(u"a  b", u"a b"), 100);
}
