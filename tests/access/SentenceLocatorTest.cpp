/*
 * Checks the two pure choices behind expanding a caret: which sentence surrounds a position in a
 * text, and whether an element's selection or its caret counts. Both work on plain values, so no
 * accessibility service is needed.
 */
#include "access/SentenceLocator.h"

#include "access/AtspiTextElement.h"

#include <QString>
#include <gtest/gtest.h>

using namespace corvane;

namespace {
struct Case {
    const char* name;
    QString text;
    qsizetype caret;
    std::optional<QString> expected;
};
} // namespace

TEST(SentenceLocator, FindsTheSentenceAroundTheCaret) {
    // The first sentence's range runs to offset 13, its trailing space included. A caret at 12 is
    // therefore still in it, while 13 is the "H" of "How". The space is left out of the result.
    const QString two = QStringLiteral("Hello world. How are you?");
    const QString tail = QStringLiteral("First line.\nSecond one. Third.  \n");
    // Offsets count UTF-16 units. The emoji with its skin tone takes four, and a count by visible
    // characters would cut the sentence in the wrong place.
    const QString mixed = QStringLiteral("Café 👍🏽 noir. Très bien.");
    const Case cases[] = {
        {"empty text", QString(), 0, std::nullopt},
        {"inside the first sentence", two, 3, QStringLiteral("Hello world.")},
        {"negative caret counts as 0", two, -5, QStringLiteral("Hello world.")},
        {"just before the end of the first range", two, 12, QStringLiteral("Hello world.")},
        {"at the end of the first range", two, 13, QStringLiteral("How are you?")},
        {"far past the end", two, 999, QStringLiteral("How are you?")},
        {"end of a text ending in spaces and a newline", tail, tail.size(), QStringLiteral("Third.")},
        {"second line never reaches the first", tail, tail.indexOf(u"Second"), QStringLiteral("Second one.")},
        {"empty line between paragraphs", QStringLiteral("A.\n\nB."), 3, std::nullopt},
        {"only spaces and newlines", QStringLiteral("  \n  "), 1, std::nullopt},
        {"emoji before the caret", mixed, mixed.indexOf(u"Très"), QStringLiteral("Très bien.")},
        {"emoji in the sentence", mixed, 2, QStringLiteral("Café 👍🏽 noir.")},
        {"end of a text ending in CR LF", QStringLiteral("Une phrase.  \r\n"), 15,
         QStringLiteral("Une phrase.")},
        {"between the CR and the LF", QStringLiteral("Une phrase.\r\nAutre."), 12,
         QStringLiteral("Une phrase.")},
        {"line after a CR LF", QStringLiteral("Une phrase.\r\nAutre."), 14, QStringLiteral("Autre.")},
    };
    for (const Case& c : cases) {
        const std::optional<TextRange> range = SentenceLocator::range(c.text, c.caret);
        // An absent range stays distinct from an empty string, so a blank line has to give no
        // range at all, not one of length zero.
        const std::optional<QString> found =
            range ? std::optional(c.text.mid(range->location, range->length)) : std::nullopt;
        EXPECT_EQ(found, c.expected) << c.name;
    }
}

TEST(AtspiTextElement, TakesTheSelectionOrElseTheCaret) {
    using Range = std::optional<std::pair<int, int>>;
    // The pairs are start and end offsets, not start and length. A backward selection (7, 2) is
    // put in order, an empty one such as (4, 4) gives way to the caret, and a caret of -1 means
    // there is none, while 0 is a valid place.
    const struct {
        const char* name;
        Range first;
        int caret;
        Range expected;
    } cases[] = {
        {"selection, start first", std::pair(2, 7), 3, std::pair(2, 7)},
        {"selection made backwards", std::pair(7, 2), -1, std::pair(2, 7)},
        {"empty selection: the caret", std::pair(4, 4), 9, std::pair(9, 9)},
        {"caret at the very start", std::nullopt, 0, std::pair(0, 0)},
        {"no caret at all", std::nullopt, -1, std::nullopt},
        {"empty selection and no caret", std::pair(4, 4), -1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AtspiTextElement::selectionOrCaret(c.first, c.caret), c.expected) << c.name;
}
