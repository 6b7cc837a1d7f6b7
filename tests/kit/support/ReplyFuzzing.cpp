/*
 * Sends one byte string through the reply readers and parsers to show that arbitrary input is
 * tolerated. The extraction helpers and draft parsers are called directly because they are
 * expected to return normally. The full parsers may reject their input, so they run inside
 * allowingMalformed(), which accepts that one outcome.
 */
#include "support/ReplyFuzzing.h"

#include "kit/app/CorvaneError.h"
#include "kit/engine/InlineEmphasis.h"
#include "kit/engine/JSONExtractor.h"
#include "kit/engine/ResponseParser.h"
#include "kit/engine/ThinkBlockStripper.h"

#include <cstdio>
#include <cstdlib>

namespace corvane::testing {

namespace {

// Uses abort() instead of a test assertion, so a failure is noticed with or without a test
// framework around it.
template <typename F> void allowingMalformed(F&& parse) {
    try {
        parse();
    } catch (const CorvaneError& error) {
        if (error.kind() != CorvaneError::Kind::malformedResponse) {
            std::fprintf(stderr, "unexpected error kind: %s\n", error.what());
            std::abort();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unexpected exception: %s\n", e.what());
        std::abort();
    }
}

} // namespace

void exerciseReplyParsing(QByteArrayView bytes) {
    // Invalid UTF-8 becomes replacement characters, so any bytes yield a string to parse.
    const QString text = QString::fromUtf8(bytes);
    // The source text is cut from the same input and varies with it: 10 characters give the first
    // 3, and fewer than 3 give an empty source.
    const QString original = text.left(text.size() / 3);
    const QStringList keys{QStringLiteral("corrected"), QStringLiteral("text")};

    ThinkBlockStripper::strip(text);
    JSONExtractor::firstObject(text);
    JSONExtractor::firstObjectArray(text);
    JSONExtractor::stringValue(QStringLiteral("corrected"), text);
    JSONExtractor::openStringValue(keys, text);
    JSONExtractor::decodingOpenString(text);
    InlineEmphasis::runs(text);

    allowingMalformed([&] { ResponseParser::correction(text, original, Language::english); });
    allowingMalformed([&] {
        ResponseParser::translation(text, original, Language::english, Language::french, Tone::natural);
    });
    allowingMalformed(
        [&] { ResponseParser::rephrase(text, original, Language::english, RephraseStyle::warm); });
    allowingMalformed([&] {
        ResponseParser::explanations(text, original, QStringLiteral("I have a cat."),
                                     {{"has", "have"}, {"", "a"}});
    });
    allowingMalformed([&] { ResponseParser::notes(text); });
    ResponseParser::correctionDraft(text, original);
    ResponseParser::translationDraft(text, original);
    ResponseParser::rephraseDraft(text, original);
}

} // namespace corvane::testing
