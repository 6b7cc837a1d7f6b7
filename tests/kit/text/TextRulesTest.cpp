/*
 * Checks the text helpers that count, cut, trim, fold and compare by what a reader sees and not by
 * UTF-16 units. Grapheme boundaries get the closest look: the results are compared with those of
 * Qt's own boundary finder over a wide range of characters.
 */
#include "kit/text/TextRules.h"

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

using namespace corvane;

TEST(TextRules, GraphemesTrimAndFold) {
    // The five are e with its combining accent, t, the single-character é, the space, and the
    // thumb with its skin tone.
    EXPECT_EQ(text::graphemeCount(u"e\u0301t\u00e9 👍🏽"), 5);
    EXPECT_EQ(text::graphemePrefix(u"👍🏽ab", 2), QStringLiteral("👍🏽a"));
    EXPECT_EQ(text::trimmed(u"\u00a0\n\t x y \u2028"), QStringLiteral("x y"));
    EXPECT_TRUE(text::isBlank(u" \n\u202f"));
    EXPECT_EQ(text::folded(u"Français"), QStringLiteral("francais"));
    EXPECT_EQ(text::folded(u"ESPAÑOL"), QStringLiteral("espanol"));
    EXPECT_TRUE(text::canonicallyEqual(u"e\u0301", u"\u00e9"));
}

TEST(TextRules, FlatFormIgnoresSpacingAndNeverFindsAnEmptyText) {
    EXPECT_EQ(text::flattened(u"  Il\n fait\t\tbeau \u2028"), QStringLiteral("Il fait beau"));
    EXPECT_TRUE(text::flatContains(u"Il  fait\nbeau.", u"fait beau"));
    // The text has a combining accent and the needle the single-character é, so the search must
    // treat the two spellings as equal.
    EXPECT_TRUE(text::flatContains(u"un cafe\u0301", u"café"));
    // The needle flattens to an empty text, which a plain search would find everywhere.
    EXPECT_FALSE(text::flatContains(u"Il fait beau", u" \n "));
}

// Texts of Latin letters, spacing and general punctuation take a shortcut past the boundary finder: with
// every such character beside every kind of neighbour, the boundaries must be the finder's.
TEST(TextRules, GraphemeBoundariesOfSimpleTextsAreTheFinders) {
    auto finder = [](const QString& text) {
        // Starts with 0 because toNextBoundary() gives only the boundaries after the current
        // position, and -1 at the end.
        QList<qsizetype> out{0};
        QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, text);
        qsizetype next;
        while ((next = f.toNextBoundary()) != -1)
            out.append(next);
        return out;
    };
    // Holds the characters where joining matters, such as CR and LF, which form one grapheme
    // together but not apart.
    const QString neighbours = QStringLiteral("a\r\n\t \u00ad\u00a0\u2019\u203c\u20ac\u02b0");
    QString every;
    for (char16_t c = 0; c < 0x300; ++c)
        every += QChar(c);
    for (char16_t c = 0x2010; c <= 0x205f; ++c)
        every += QChar(c);
    for (char16_t c = 0x20a0; c <= 0x20bf; ++c)
        every += QChar(c);
    QString mixed;
    // The pattern c, n, c places each neighbour both after and before the character.
    for (QChar c : every)
        for (QChar n : neighbours)
            mixed += QString(c) + n + c;
    for (const QString& text : {every, mixed, QString::fromUtf16(u"\r\n\r\r\n\n"),
                                QString::fromUtf16(u"caf\u00e9 \u2014 \u00ab oui \u00bb")}) {
        const QList<qsizetype> expected = finder(text);
        EXPECT_EQ(text::graphemeBoundaries(text), expected);
        // Boundaries include both ends of the text, so there is one more of them than graphemes.
        EXPECT_EQ(text::graphemeCount(text), expected.size() - 1);
    }
    // A combining mark or an emoji sequence anywhere leaves the whole text to the finder.
    for (const QString& text :
         {QString::fromUtf16(u"cafe\u0301!"), QString::fromUtf16(u"ok \U0001F44D\U0001F3FD."),
          QString::fromUtf16(u"a\u200db")})
        EXPECT_EQ(text::graphemeBoundaries(text), finder(text));
}
