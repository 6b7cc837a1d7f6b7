/*
 * Checks the small value types of the learning vocabulary: how languages, levels and modes are
 * read from text, turned into raw values and titles, and stored as JSON. Two ways of reading text
 * are kept apart: the lenient one for free-form language names and codes, and the exact one for
 * raw values. Each test builds its own values, so no state is shared and order does not matter.
 */
#include "kit/models/CEFRLevel.h"
#include "kit/models/DetailLevel.h"
#include "kit/models/EnglishVariant.h"
#include "kit/models/Language.h"
#include "kit/models/LearnedLanguage.h"
#include "kit/models/WritingMode.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace corvane;

TEST(Language, LenientReader) {
    struct Case {
        const char16_t* text;
        std::optional<Language> expected;
    };
    // Surrounding spaces and case are ignored, and a region after "-" or "_" is dropped, so
    // "fr_FR" gives french. Extra words are not: "French (France)" gives nothing rather than a
    // near match.
    const Case cases[] = {
        {u"  Français\n", Language::french},
        {u"ESPAÑOL", Language::spanish},
        {u"Deutsch", Language::german},
        {u"italiano", Language::italian},
        {u"en-GB", Language::english},
        {u"fr_FR", Language::french},
        {u"DE", Language::german},
        {u"pt-BR", std::nullopt},
        {u"--", std::nullopt},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"French (France)", std::nullopt},
        {u"british english", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageFromLenient(QString::fromUtf16(c.text)), c.expected) << QString::fromUtf16(c.text).toStdString();
}

TEST(Language, RawValuesAreExactAndTitlesComputed) {
    // Unlike the lenient reader, a raw value gets no trimming and no case folding.
    EXPECT_EQ(fromRawValue<Language>(u"FR"), std::nullopt);
    EXPECT_EQ(fromRawValue<Language>(u"fr"), Language::french);
    EXPECT_EQ(fromRawValue<Language>(u" fr"), std::nullopt);
    EXPECT_EQ(translateMenuTitle(Language::english), QStringLiteral("Traduire en anglais"));
    EXPECT_EQ(rawValue(DetailLevel::short_), QStringLiteral("short"));
    EXPECT_EQ(title(EnglishVariant::uk), QStringLiteral("UK"));
    const auto languages = allCases<Language>();
    EXPECT_EQ(languages.front(), Language::french);
    EXPECT_EQ(languages.back(), Language::italian);
}

TEST(CEFRLevel, NeighboursDoNotWrapAndLevelsAreOrdered) {
    // The ends of the scale give nothing, so a caller must handle the missing neighbour of c2 and
    // a1.
    EXPECT_EQ(nextLevel(CEFRLevel::c2), std::nullopt);
    EXPECT_EQ(previousLevel(CEFRLevel::a1), std::nullopt);
    EXPECT_EQ(nextLevel(CEFRLevel::b1), CEFRLevel::b2);
    EXPECT_LT(CEFRLevel::b1, CEFRLevel::b2);
    EXPECT_GE(CEFRLevel::c1, CEFRLevel::c1);
    EXPECT_EQ(label(CEFRLevel::b2), QStringLiteral("B2"));
    EXPECT_EQ(nextCase(WritingMode::rephrase), WritingMode::correct);
    EXPECT_EQ(title(WritingMode::translate), QStringLiteral("Traduire"));
}

TEST(LearnedLanguage, JsonRoundTripAndStrictDecoding) {
    const LearnedLanguage learner{Language::english, CEFRLevel::b2};
    const QJsonObject json = learner.toJson();
    EXPECT_EQ(QJsonDocument(json).toJson(QJsonDocument::Compact), QByteArray(R"({"language":"en","level":"b2"})"));
    EXPECT_EQ(LearnedLanguage::fromJson(json), learner);
    EXPECT_EQ(LearnedLanguage::fromJson(QJsonObject{{"language", "en"}}), std::nullopt);
    // The label "B2" is for display; JSON holds the raw value "b2", so the upper-case form fails
    // to decode. A missing level also fails instead of getting a default.
    EXPECT_EQ(LearnedLanguage::fromJson(QJsonObject{{"language", "en"}, {"level", "B2"}}), std::nullopt);
    EXPECT_EQ(learner.id(), QStringLiteral("en"));
}
