/*
 * Checks how free-form category names are mapped to MistakeCategory, and the texts derived from
 * the categories. The lenient reader ignores case, knows French and English words and falls back
 * to other, while fromRawValue takes exact values.
 */
#include "kit/models/MistakeCategory.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(MistakeCategory, LenientReaderByKeywordOrder) {
    using C = MistakeCategory;
    // Keyword order decides when several match: "Verb tense agreement" is tense, and "grammatical
    // gender agreement" is agreement, not grammar. "stylistic" does not contain "style", so it
    // ends as other.
    const std::pair<const char16_t*, C> cases[] = {
        {u"False-Friend", C::falseFriend}, {u"faux-amis", C::falseFriend},
        {u"Faux ami", C::falseFriend},     {u"Verb tense agreement", C::tense},
        {u"Informal register", C::register_}, {u"Style", C::register_},
        {u"stylistic", C::other},          {u"Syntaxe", C::grammar},
        {u"grammatical gender agreement", C::agreement}, {u"Orthographe", C::spelling},
        {u"Ponctuation", C::punctuation},  {u"", C::other},
        {u"misc", C::other},               {u"word order", C::wordOrder},
        {u"Préposition", C::preposition},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(mistakeCategoryFromLenient(QString::fromUtf16(text)), expected)
            << QString::fromUtf16(text).toStdString();
    // The lenient reader must map every raw value back to its own category, so a new category
    // needs a matching keyword too.
    for (C c : allCases<C>())
        EXPECT_EQ(mistakeCategoryFromLenient(rawValue(c)), c) << rawValue(c).toStdString();
    EXPECT_EQ(fromRawValue<C>(u"word order"), std::nullopt);
}

TEST(MistakeCategory, TextsAndPromptValues) {
    EXPECT_EQ(label(MistakeCategory::wordOrder), QStringLiteral("Grammaire · Ordre des mots"));
    EXPECT_EQ(insightTitle(MistakeCategory::tense), QStringLiteral("Temps verbaux"));
    // The fallback category other is not offered in the prompt.
    EXPECT_EQ(mistakeCategoryPromptValues(),
              QStringLiteral("tense, conjugation, agreement, preposition, article, word_order, grammar, spelling, "
                             "punctuation, false_friend, vocabulary, register"));
}
