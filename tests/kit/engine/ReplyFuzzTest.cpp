/*
 * Feeds broken replies to exerciseReplyParsing in three stages: each byte prefix of a seed, 300
 * mutations of that seed, and finally 300 strings of random bytes. One generator drives the
 * mutations and the noise, so changing a seed or a count shifts the input of later rounds.
 */
#include "support/ReplyFuzzing.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <random>

using corvane::testing::exerciseReplyParsing;

namespace {

// Replies the parser meets, cut and mutated below.
const char* const seeds[] = {
    R"(<think>reasoning</think>{"corrected": "I have a cat.", "language": "en", "mistakes": [{"change": 1, "wrong": "has", "right": "have", "category": "conjugation", "title": "t", "why": "w", "examples": ["e"], "distractors": ["x", "y"]}]})",
    R"(```json
{"translation": "Caf\u00e9 \"ok\" \ud83d\ude00", "notes": [{"term": "a", "explanation": "**b**", "rewrite": null}],}
```)",
    R"(Sure! [{"term": "a", "note": "b"}, {"title": "x", "change": "2"}] {"rephrased": "x\\y\/z\n"})",
    "\u00ab Bonjour \u00e0 tous \u00bb",
};

QByteArray mutated(const QByteArray& seed, std::mt19937& random) {
    // The last two bytes only begin a four-byte UTF-8 character, so edits can leave broken
    // encoding as well as broken JSON.
    static const char alphabet[] = "{}[]\":,\\u0dD8 \n<>/thinkabc*`'\xc3\xa9\xf0\x9f";
    QByteArray out = seed;
    std::uniform_int_distribution<int> edits(1, 8);
    const int count = edits(random);
    for (int i = 0; i < count; ++i) {
        // Edits may have emptied the array, and a modulo by zero must not happen.
        const int at = out.isEmpty() ? 0 : int(random() % out.size());
        // The subtraction leaves out the terminating NUL of the literal.
        const char c = alphabet[random() % (sizeof(alphabet) - 1)];
        switch (random() % 3) {
        case 0:
            out.insert(at, c);
            break;
        case 1:
            if (!out.isEmpty())
                out.remove(at, 1);
            break;
        default:
            if (!out.isEmpty())
                out[at] = c;
        }
    }
    return out;
}

} // namespace

// A fixed seed keeps the run repeatable; tests/fuzz holds the coverage-guided target for longer runs.
TEST(ReplyFuzz, ArbitraryInputOnlyEverFailsAsMalformed) {
    std::mt19937 random(20240601);
    for (const char* seed : seeds) {
        const QByteArray bytes(seed);
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) // every streamed prefix
            exerciseReplyParsing(bytes.left(cut));
        for (int i = 0; i < 300; ++i)
            exerciseReplyParsing(mutated(bytes, random));
    }
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 399, and the loop below writes each byte before it is read.
        QByteArray noise(int(random() % 400), Qt::Uninitialized);
        for (char& c : noise)
            c = char(random());
        exerciseReplyParsing(noise);
    }
    SUCCEED();
}
