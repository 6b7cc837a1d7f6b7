/*
 * Checks how ResponseParser turns raw model replies into results, and which replies it refuses
 * with a malformedResponse error. Each test passes literal replies to static calls, together with
 * the original text, which the parser needs to restore outer whitespace, to notice cut replies and
 * to decide whether asterisks are markup. Complete replies go through correction, translation,
 * rephrase, explanations and notes, and partial ones through the draft calls, which return no
 * value instead of failing. The tests keep no shared state and can run in any order.
 */
#include "kit/engine/ResponseParser.h"

#include "kit/app/CorvaneError.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Spells out the UTF-8 decoding for replies and expected texts that contain accents or quotation
// marks outside ASCII.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// True only for a CorvaneError of this one kind. A normal return and a CorvaneError of another
// kind both give false, while an exception of another type passes through and fails the test by
// itself.
bool isMalformed(auto&& parse) {
    try {
        parse();
    } catch (const CorvaneError& error) {
        return error.kind() == CorvaneError::Kind::malformedResponse;
    }
    return false;
}

} // namespace

TEST(ResponseParser, CorrectionRepliesInEveryAcceptedShape) {
    struct Case {
        const char* reply;
        const char* original;
        // A null pointer means that the reply must be refused as malformed.
        const char* corrected;
    };
    // The first two rows show that outer whitespace comes from the original and not from the
    // reply: the final newline and the two leading spaces return. Code fences, a closed think
    // block and chatter around the object are skipped, "correction" and "text" also serve as keys,
    // and a number becomes text. Plain text loses one pair of outer quotes, so a doubled pair
    // leaves one. Double asterisks are removed unless the original has them too.
    const Case cases[] = {
        {"{\"corrected\": \"I have a cat.\"}", "i has a cat.\n", "I have a cat.\n"},
        {"{\"corrected\": \"I have a cat.\"}", "  i has a cat.", "  I have a cat."},
        {"```json\n{\"corrected\": \"x\"}\n```", "y", "x"},
        {"```\n{\"corrected\": \"x\"}\n```", "y", "x"},
        {"```json {\"corrected\": \"x\"}\n```", "y", "x"},
        {"<think>hmm</think>\nHere: {\"correction\": \"x\"} done", "y", "x"},
        {"{\"text\": \"x\"}", "y", "x"},
        {"{\"corrected\": 42}", "y", "42"},
        {"{\"corrected\": \"Caf\\u00e9 ok\", broken", "y", "Café ok"},
        {"\u00ab Bonjour \u00e0 tous \u00bb", "y", "Bonjour à tous"},
        {"\"\"quoted twice\"\"", "y", "\"quoted twice\""},
        {"My **cat** sleeps", "My cat sleep", "My cat sleeps"},
        {"My **cat** sleeps", "My **cat** sleep", "My **cat** sleeps"},
        {"   ", "\n", nullptr},
        {"{\"other\": \"x\"}", "y", nullptr},
        {"{\"corrected\": \"\"}", "y", nullptr},
        {"{ not json at all", "y", nullptr},
        {"\"\"", "y", nullptr},
        // An unterminated outer object with a well-formed inner object: the inner one is the reply object.
        {"{\"corrected\": \"x\", \"meta\": {\"n\": 1}", "y", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The loop handles refusals first, because u8 and the comparisons below need an expected
        // text.
        if (!c.corrected) {
            EXPECT_TRUE(isMalformed(
                [&] { ResponseParser::correction(u8(c.reply), u8(c.original), Language::english); }));
            continue;
        }
        const auto result = ResponseParser::correction(u8(c.reply), u8(c.original), Language::english);
        EXPECT_EQ(result.corrected, u8(c.corrected));
        EXPECT_EQ(result.original, u8(c.original));
    }
    const auto plain = ResponseParser::translation(u8("\u00ab Bonjour \u00e0 tous \u00bb"), "Hello everyone",
                                                   Language::english, Language::french, Tone::natural);
    EXPECT_EQ(plain.translation, u8("Bonjour à tous"));
}

TEST(ResponseParser, CutShortCorrectionsFail) {
    const QString hundred(100, u'a');
    auto reply = [](int characters) {
        return QStringLiteral("{\"corrected\": \"%1\"}").arg(QString(characters, u'b'));
    };
    // A correction shorter than half its original counts as cut short. For 100 characters, 49 fail
    // and 50 pass.
    EXPECT_TRUE(isMalformed([&] { ResponseParser::correction(reply(49), hundred, Language::english); }));
    EXPECT_EQ(ResponseParser::correction(reply(50), hundred, Language::english).corrected, QString(50, u'b'));
    // Short originals are exempt: with 39 characters even a single one is accepted. At 41 the rule
    // applies, and 20 is below half of 41 where 21 is not.
    EXPECT_NO_THROW(ResponseParser::correction(reply(1), QString(39, u'a'), Language::english));
    EXPECT_TRUE(ResponseParser::isCutShort(QString(20, u'b'), QString(41, u'a')));
    EXPECT_FALSE(ResponseParser::isCutShort(QString(21, u'b'), QString(41, u'a')));
    // Translations have no such rule.
    EXPECT_NO_THROW(ResponseParser::translation("{\"translation\": \"b\"}", hundred, Language::english,
                                                Language::french, Tone::natural));
}

TEST(ResponseParser, CorrectionLanguageAndInlineMistakes) {
    EXPECT_EQ(
        ResponseParser::correction("{\"corrected\": \"x\", \"language\": \"German\"}", "y", Language::french)
            .language,
        Language::german);
    // A language that isn't recognised, or isn't a string, doesn't fail the reply; the language
    // passed by the caller stands.
    EXPECT_EQ(
        ResponseParser::correction("{\"corrected\": \"x\", \"language\": \"Klingon\"}", "y", Language::french)
            .language,
        Language::french);
    EXPECT_EQ(
        ResponseParser::correction("{\"corrected\": \"x\", \"language\": 3}", "y", Language::french).language,
        Language::french);

    // The second entry is dropped because neither of its words occurs in the texts, and the third
    // because it changes nothing, so one explanation remains.
    const char* withMistakes = R"({"corrected": "I have a cat.", "mistakes": [
        {"wrong": "has", "right": "have", "category": "conjugation", "why": "Accord", "examples": ["a","b","c","d"],
         "distractors": ["had", "have", "has", "hads", "haves"]},
        {"wrong": "zzz", "right": "qqq", "title": "not in either text"},
        {"wrong": "same", "right": "same"}]})";
    const auto result = ResponseParser::correction(withMistakes, "I has a cat.", Language::english);
    ASSERT_EQ(result.explanations.size(), 1);
    const Explanation& e = result.explanations.first();
    EXPECT_EQ(e.category, MistakeCategory::conjugation);
    // The entry has no title, so one is built from its two words.
    EXPECT_EQ(e.title, u8("« has » → « have »"));
    EXPECT_EQ(e.detail, QStringLiteral("Accord"));
    // Only the first three examples are kept.
    EXPECT_EQ(e.examples, (QStringList{"a", "b", "c"}));
    // The wrong and right words can't be distractors, so "have" and "has" go first. Of "had",
    // "hads" and "haves", the first two are kept.
    EXPECT_EQ(e.distractors, (QStringList{"had", "hads"}));
    EXPECT_FALSE(result.diff.isEmpty());

    // Unchanged apart from surrounding spaces: no explanations, whatever the reply lists.
    const auto unchanged = ResponseParser::correction(
        R"({"corrected": " I have a cat. ", "mistakes": [{"wrong": "I", "right": "me"}]})", "I have a cat.",
        Language::english);
    EXPECT_TRUE(unchanged.explanations.isEmpty());
}

TEST(ResponseParser, SecondPassExplanationsFallBackToTheNumberedHunks) {
    // The hunks are numbered from 1 in replies: 1 is has/have, 2 is went/gone and 3 is to/at. They
    // supply the words when an entry's own words aren't found in the texts.
    const QList<ChangeHunk> hunks{{"has", "have"}, {"went", "gone"}, {"to", "at"}};
    const char* reply = R"(Here you go: {"mistakes": [
        {"change": 7, "title": "T0", "wrong": "nowhere", "right": "nothing"},
        {"change": "2", "title": "T1", "wrong": "nowhere", "right": "nothing"},
        {"title": "", "why": "", "detail": ""},
        {"change": 1.9, "why": "own words win", "wrong": "has", "right": "have", "distractor": "hads"},
        {"title": "no number, no hunk left", "wrong": "x", "right": "y"},
        {"title": "   ", "why": "w", "category": "word order", "wrong": "has"}]})";
    // Six entries give four explanations. The third is dropped for having no content, and the
    // fifth because its words aren't in the texts, it has no number, and its position is past the
    // three hunks.
    const auto explained = ResponseParser::explanations(reply, "I has went to", "I have gone at", hunks);
    ASSERT_EQ(explained.size(), 4);
    EXPECT_EQ(explained[0].wrong, QStringLiteral("has")); // change 7 is out of range: its own position
    EXPECT_EQ(explained[0].title, QStringLiteral("T0"));
    // The number may arrive as a string: "2" selects the second hunk.
    EXPECT_EQ(explained[1].wrong, QStringLiteral("went"));
    EXPECT_EQ(explained[2].right, QStringLiteral("have"));
    EXPECT_EQ(explained[2].title, u8("« has » → « have »"));
    // A single "distractor" string is accepted in place of a list.
    EXPECT_EQ(explained[2].distractors, QStringList{"hads"});
    EXPECT_EQ(explained[3].wrong, QStringLiteral("has"));
    // An entry with only a wrong word stands for a deletion: the right side stays empty, and the
    // built title says that the word was superfluous. The blank title counts as missing.
    EXPECT_EQ(explained[3].right, QString());
    EXPECT_EQ(explained[3].title, u8("« has » en trop"));
    EXPECT_EQ(explained[3].category, MistakeCategory::wordOrder);

    // An insertion has an empty wrong side, and its right word is found in the corrected text, so
    // no hunk is needed.
    const auto bare = ResponseParser::explanations(R"([{"title": "t", "wrong": "", "right": "the"}])",
                                                   "a cat", "a the cat", {});
    ASSERT_EQ(bare.size(), 1);
    EXPECT_EQ(bare[0].title, QStringLiteral("t"));
    // An empty list is a valid answer, but a missing list or one of the wrong type is malformed.
    EXPECT_TRUE(ResponseParser::explanations(R"({"mistakes": []})", "a", "b", hunks).isEmpty());
    EXPECT_TRUE(isMalformed([&] { ResponseParser::explanations("no list here", "a", "b", hunks); }));
    EXPECT_TRUE(
        isMalformed([&] { ResponseParser::explanations(R"({"mistakes": "none"})", "a", "b", hunks); }));
}

TEST(ResponseParser, NotesFromObjectsAndBareArrays) {
    EXPECT_EQ(ResponseParser::notes(R"([{"term": "a", "explanation": "b"}])"),
              (QList<LearningNote>{{"a", "b", {}}}));
    EXPECT_TRUE(ResponseParser::notes("[]").isEmpty());
    // Notes are more lenient than explanations here: a "notes" value of the wrong type gives an
    // empty list instead of an error.
    EXPECT_TRUE(ResponseParser::notes(R"({"notes": "none"})").isEmpty());
    const auto notes = ResponseParser::notes(R"({"notes": [
        {"term": "1", "note": "n1", "rewrite": "r1"}, {"term": "", "explanation": "skipped"},
        {"term": "2", "why": "n2", "rewrite": ""}, {"term": "3", "explanation": "n3"},
        {"term": "4", "explanation": "n4"}, {"term": "5", "explanation": "n5"}]})");
    // The entry without a term is skipped before counting, so the three kept are 1, 2 and 3, and
    // the last two are cut. The text may come under "note", "why" or "explanation", and an empty
    // rewrite is the same as none.
    EXPECT_EQ(notes,
              (QList<LearningNote>{{"1", "n1", QStringLiteral("r1")}, {"2", "n2", {}}, {"3", "n3", {}}}));
    EXPECT_TRUE(isMalformed([] { ResponseParser::notes("nothing"); }));

    const auto translated = ResponseParser::translation(
        R"({"translation": "Hola", "notes": [{"term": "Hello", "explanation": "**Hola** is common"}]})",
        "Hello", Language::english, Language::spanish, Tone::casual);
    EXPECT_EQ(translated, (TranslationResult{"Hello",
                                             "Hola",
                                             Language::english,
                                             Language::spanish,
                                             Tone::casual,
                                             {{"Hello", "**Hola** is common", {}}}}));
    const auto rephrased = ResponseParser::rephrase(R"({"rewritten": "Better."})", "Good.\n",
                                                    Language::english, RephraseStyle::warm);
    EXPECT_EQ(rephrased.rephrased, QStringLiteral("Better.\n"));
}

TEST(ResponseParser, DraftsGrowWordByWord) {
    struct Case {
        const char* partial;
        std::optional<QString> draft;
    };
    const Case cases[] = {
        {"{\"corrected\": \"I have a", QStringLiteral("I have")},
        {"{\"corrected\": \"I have a ", QStringLiteral("I have a")},
        {"{\"corrected\": \"I have a cat.\"", QStringLiteral("I have a cat.")},
        {"{\"corrected\": \"Hello", std::nullopt},
        {"{\"corrected\"", std::nullopt},
        {"<think>{\"corrected\": \"I have a cat.\"}", std::nullopt},
        {"<think>x</think>{\"corrected\": \"I have **a** cat.\"", QStringLiteral("I have a cat.")},
        {"{\"text\": \"from the last key \"", QStringLiteral("from the last key")},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResponseParser::correctionDraft(u8(c.partial), "I has a cat."), c.draft) << c.partial;
    EXPECT_EQ(ResponseParser::translationDraft("{\"translated\": \"Hola amigo\"}", "x"),
              QStringLiteral("Hola amigo"));
    EXPECT_EQ(ResponseParser::rephraseDraft("{\"rephrase\": \"Much better now", "x"),
              QStringLiteral("Much better"));
}

// A NUL, an unpaired surrogate or U+FFFE/U+FFFF, written as such or as a JSON escape, never reaches a
// result, whichever road the reply takes through the parser.
TEST(ResponseParser, NoResultHoldsACharacterAnotherApplicationRejects) {
    // Built from a QChar because a NUL inside an ordinary C string would end it.
    const QString nul(QChar(u'\0'));
    // The rows take different roads: valid JSON with escapes, a raw NUL inside JSON, an object
    // that breaks off after the value, and plain text without JSON.
    const QString replies[] = {
        QStringLiteral("{\"corrected\": \"I have\\u0000 a cat.\"}"),
        QStringLiteral("{\"corrected\": \"I have\\ud800 a cat.\"}"),
        QStringLiteral("{\"corrected\": \"I have\\uffff a cat.\\ufffe\"}"),
        QStringLiteral("{\"corrected\": \"I have") + nul + QStringLiteral(" a cat.\"}"),
        QStringLiteral("{\"corrected\": \"I have\\u0000 a cat.\", broken"),
        QStringLiteral("I have") + nul + QStringLiteral(" a cat."),
        nul + QStringLiteral("I have a") + QChar(u'\xDC00') + QStringLiteral(" cat."),
    };
    for (const QString& reply : replies) {
        SCOPED_TRACE(reply.toStdString());
        EXPECT_EQ(ResponseParser::correction(reply, "I has a cat.", Language::english).corrected,
                  QStringLiteral("I have a cat."));
        // Replacing the key on a copy turns the same rows into translations; the two plain ones
        // have no key and stay as they are.
        EXPECT_EQ(ResponseParser::translation(QString(reply).replace("corrected", "translation"), "x",
                                              Language::english, Language::french, Tone::natural)
                      .translation,
                  QStringLiteral("I have a cat."));
    }
    EXPECT_EQ(ResponseParser::correctionDraft(QStringLiteral("{\"corrected\": \"I have\\u0000 a "), "x"),
              QStringLiteral("I have a"));
    // A character outside the first plane keeps both its halves.
    EXPECT_EQ(ResponseParser::rephrase(QStringLiteral("{\"rephrased\": \"Bravo \\ud83d\\udc4d\\u0000\"}"), "x",
                                       Language::french, RephraseStyle::professional)
                  .rephrased,
              QStringLiteral("Bravo 👍"));
}
