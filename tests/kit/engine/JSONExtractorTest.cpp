/*
 * Exercises the steps that get an answer out of a raw model reply: removing reasoning blocks,
 * finding JSON inside prose, reading one string from broken or still arriving JSON, and splitting
 * bold markers into runs. The steps are tested separately on literal replies. What can't be read
 * gives no value, while a string that is still open gives the part decoded so far.
 */
#include "kit/engine/InlineEmphasis.h"
#include "kit/engine/JSONExtractor.h"
#include "kit/engine/ThinkBlockStripper.h"
#include "support/Printers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace corvane;
using JSONExtractor::OpenString;

TEST(ThinkBlockStripper, RemovesReasoningBeforeTheAnswer) {
    struct Case {
        const char* reply;
        const char* stripped;
    };
    // A closing tag without an opening one drops the reasoning before it, but the same tag inside
    // the answer's JSON string is kept. A block that is never closed leaves nothing, even after a
    // closed one, because the answer has not begun. The result is trimmed.
    const Case cases[] = {
        {"<think>\nreasoning\n</think>\n{\"corrected\": \"Hi\"}", "{\"corrected\": \"Hi\"}"},
        {"<think>a</think> <think>b</think>\n{\"corrected\": \"Hi\"}", "{\"corrected\": \"Hi\"}"},
        {"reasoning\u2026</think>{\"a\":\"b\"}", "{\"a\":\"b\"}"},
        {"{\"a\":\"x </think> y\"}", "{\"a\":\"x </think> y\"}"},
        {"<think>still thinking", ""},
        {"<think>a</think><think>b", ""},
        {"  plain answer \n", "plain answer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThinkBlockStripper::strip(QString::fromUtf8(c.reply)), QString::fromUtf8(c.stripped)) << c.reply;
}

TEST(JSONExtractor, FindsTheFirstWellFormedObjectOrObjectArray) {
    auto object = [](const char* text) { return JSONExtractor::firstObject(QString::fromUtf8(text)); };
    // Prose around the object and a comma before the closing brace are both accepted.
    EXPECT_EQ(object("Sure! {\"corrected\": \"I have a cat.\",} Hope it helps."),
              (QJsonObject{{"corrected", "I have a cat."}}));
    // The outer brace is never closed, so the search goes on and finds the inner object.
    EXPECT_EQ(object("{\"a\": {\"b\": 1}"), (QJsonObject{{"b", 1}}));
    // Braces inside a string do not count towards the nesting, nor does an escaped quote end the
    // string.
    EXPECT_EQ(object("{\"t\": \"a } b\"}"), (QJsonObject{{"t", "a } b"}}));
    EXPECT_EQ(object("{\"t\": \"a \\\" } b\"}"), (QJsonObject{{"t", "a \" } b"}}));
    // Single quotes are not valid JSON, so this candidate is skipped and the next one is tried.
    EXPECT_EQ(object("{'single': 1} {\"double\": [1, 2,]}"), (QJsonObject{{"double", QJsonArray{1, 2}}}));
    EXPECT_EQ(object("no object here"), std::nullopt);
    EXPECT_EQ(object("{\"open\": \"never closed"), std::nullopt);

    auto array = [](const char* text) { return JSONExtractor::firstObjectArray(QString::fromUtf8(text)); };
    // An array of plain numbers is passed over in favour of a later one. An empty array qualifies,
    // but a single element that is not an object rules an array out.
    EXPECT_EQ(array("[1, 2] then [{\"x\": 1}]"), (QJsonArray{QJsonObject{{"x", 1}}}));
    EXPECT_EQ(array("[]"), QJsonArray());
    EXPECT_EQ(array("[{\"x\": 1}, 2]"), std::nullopt);
}

TEST(JSONExtractor, ReadsAKeysStringByPatternWhenNoObjectParses) {
    EXPECT_EQ(JSONExtractor::stringValue("corrected", QString::fromUtf8("{\"corrected\": \"Caf\\u00e9 \\\"ok\\\"\", oops")),
              QString::fromUtf8("Café \"ok\""));
    EXPECT_EQ(JSONExtractor::stringValue("corrected", "{\"corrected\" : \"a\\qb\"}"), std::nullopt); // invalid escape
    // The dot in the key is matched literally; as a pattern wildcard it would match "axb" first
    // and return "no".
    EXPECT_EQ(JSONExtractor::stringValue("a.b", "{\"axb\": \"no\", \"a.b\": \"yes\""), QStringLiteral("yes"));
    EXPECT_EQ(JSONExtractor::stringValue("corrected", "corrected: \"x\""), std::nullopt);
}

TEST(JSONExtractor, DecodesOpenStringsWhileAReplyStreams) {
    struct Case {
        QStringList keys;
        const char* text;
        std::optional<OpenString> expected;
    };
    const Case cases[] = {
        {{"corrected"}, "{\"corrected\": \"I have a ca", OpenString{"I have a ca", false}},
        {{"corrected"}, "{\"corrected\": \"I have a cat.\"}", OpenString{"I have a cat.", true}},
        {{"corrected"}, "{\"corrected\": \"a\\", OpenString{"a", false}},
        {{"corrected"}, "{\"corrected\": \"a\\u00", OpenString{"a", false}},
        {{"corrected"}, "{\"corrected\": \"a\\uZZZZ more", OpenString{"a", false}},
        {{"corrected"}, "{\"corrected\": \"a\\n\\t\\\\\\/\\\"", OpenString{"a\n\t\\/\"", false}},
        {{"corrected"}, "{\"corrected\": \"x\\ud83d", OpenString{"x", false}},
        {{"corrected"}, "{\"corrected\": \"x\\ud83d\\ude00!\"", OpenString{QString::fromUtf8("x😀!"), true}},
        {{"corrected"}, "{\"corrected\": \"x\\udc00y\"", OpenString{QString::fromUtf8("x\uFFFDy"), true}},
        {{"corrected", "text"}, "{\"text\": \"x\"}", OpenString{"x", true}},
        {{"corrected", "text"}, "{\"corrected\" \"no colon\", \"corrected\": \"later\", \"text\": \"t\"}",
         OpenString{"t", true}},
        {{"corrected"}, "{\"corrected\"", std::nullopt},
        {{"corrected"}, "{\"corrected\": 42}", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSONExtractor::openStringValue(c.keys, QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(InlineEmphasis, SplitsPairedMarkersIntoRuns) {
    using Run = InlineEmphasis::Run;
    struct Case {
        const char* text;
        QList<Run> runs;
    };
    // A marker without a partner stays as literal text in a plain run. An empty pair yields no run
    // at all.
    const Case cases[] = {
        {"a **b** c", {{"a ", false}, {"b", true}, {" c", false}}},
        {"**b**", {{"b", true}}},
        {"a **b", {{"a **b", false}}},
        {"**", {{"**", false}}},
        {"****", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InlineEmphasis::runs(QString::fromUtf8(c.text)), c.runs) << c.text;
}
