// The diff of the largest selection and the parse of a streamed reply run while the user watches.
// Goals on the development machine: a 4000-character diff under 20 ms, a whole streamed parse under 50 ms.
#include "kit/diff/CorrectionDiff.h"
#include "kit/diff/WordDiff.h"
#include "kit/engine/ResponseParser.h"
#include "kit/models/CorrectionResult.h"

#include <benchmark/benchmark.h>
#include <random>

using namespace corvane;

namespace {

// A generated text pair shared by the benchmarks. `original` carries the mistakes and `corrected`
// does not; both hold `words` words in the same order, so word i of one answers word i of the
// other.
struct Selection {
    QString original;
    QString corrected;
    QList<Explanation> explanations;
    int words = 0;
};

// About 700 words in at most 4000 characters; every tenth word is changed, and each change is explained.
const Selection& largestSelection() {
    // Built once, on the first call, which each benchmark makes before its timed loop, so
    // generating the text never counts in a figure.
    static const Selection selection = [] {
        static const char* vocabulary[] = {"the",       "house", "was",  "quiet",   "when",    "we",
                                           "arrived",   "after", "a",    "long",    "journey", "through",
                                           "mountains", "and",   "rain", "it",      "felt",    "good",
                                           "to",        "rest",  "our",  "friends", "had",     "cooked"};
        // A fixed seed with a plain modulo gives the same words on every run and with every
        // standard library; the output of a std distribution may differ between libraries.
        std::mt19937 random(7);
        Selection s;
        QStringList original, corrected;
        int length = 0;
        for (int i = 0;; ++i) {
            const QString word = QString::fromLatin1(vocabulary[random() % std::size(vocabulary)]);
            // Words 5, 15, 25 and so on are changed. The index in the suffix keeps each wrong word
            // unique: "house" at 25 becomes "housex25".
            const bool changed = i % 10 == 5;
            const QString wrong = changed ? word + QStringLiteral("x%1").arg(i) : word;
            // Each word counts with one separator, but the join puts none after the last, so a sum
            // of 4001 means 4000 characters. Leaving before the appends keeps both lists equally
            // long.
            if (length + wrong.size() + 1 > 4001)
                break;
            length += int(wrong.size()) + 1;
            original << wrong;
            corrected << word;
            if (changed) {
                Explanation e;
                e.wrong = wrong;
                e.right = word;
                s.explanations << e;
            }
        }
        s.original = original.join(u' ');
        s.corrected = corrected.join(u' ');
        s.words = int(original.size());
        return s;
    }();
    return selection;
}

void wordDiffSegments(benchmark::State& state) {
    const Selection& s = largestSelection();
    for (auto _ : state)
        benchmark::DoNotOptimize(WordDiff::segments(s.original, s.corrected));
    state.counters["characters"] = double(s.original.size());
    state.counters["words"] = s.words;
}

void wordDiffHunks(benchmark::State& state) {
    const Selection& s = largestSelection();
    for (auto _ : state)
        benchmark::DoNotOptimize(WordDiff::hunks(s.original, s.corrected));
}

void correctionDiffWithExplanations(benchmark::State& state) {
    const Selection& s = largestSelection();
    for (auto _ : state)
        benchmark::DoNotOptimize(CorrectionDiff::segments(s.original, s.corrected, s.explanations));
    state.counters["explanations"] = double(s.explanations.size());
}

// What building a finished correction costs: its diff and its score.
void correctionResult(benchmark::State& state) {
    const Selection& s = largestSelection();
    for (auto _ : state)
        benchmark::DoNotOptimize(CorrectionResult(s.original, s.corrected, Language::english));
}

void correctionProgress(benchmark::State& state) {
    const Selection& s = largestSelection();
    // At most 500 characters, as a reply still being written; the cut may fall inside a word,
    // while the original is passed whole.
    const QString draft = s.corrected.left(s.corrected.size() / 8);
    for (auto _ : state)
        benchmark::DoNotOptimize(CorrectionDiff::progress(s.original, draft));
}

// A 1500-token reply streamed four characters per token; the draft reader runs on every partial.
void streamedParse(benchmark::State& state) {
    QString value;
    std::mt19937 random(11);
    // A word takes 6 to 8 characters with its space, so the value ends at 5980 to 5987. The 17
    // characters of JSON around it make 5997 to 6004, hence 1499 to 1501 tokens.
    while (value.size() < 1500 * 4 - 20)
        value += QStringLiteral("word%1 ").arg(random() % 1000);
    const QString reply = QStringLiteral("{\"corrected\": \"") + value + QStringLiteral("\"}");
    const QString original = largestSelection().original;
    const qsizetype tokens = reply.size() / 4;
    for (auto _ : state) {
        qsizetype drafts = 0;
        // Each partial is copied from the start of the reply, so the work grows with the square of
        // its length: 1500 partials add up to about 4.5 million characters. One iteration covers
        // the whole reply and compares directly with the 50 ms goal.
        for (qsizetype t = 1; t <= tokens; ++t)
            drafts += ResponseParser::correctionDraft(reply.left(t * 4), original).has_value();
        benchmark::DoNotOptimize(drafts);
    }
    state.counters["tokens"] = double(tokens);
}

} // namespace

BENCHMARK(wordDiffSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(wordDiffHunks)->Unit(benchmark::kMillisecond);
BENCHMARK(correctionDiffWithExplanations)->Unit(benchmark::kMillisecond);
BENCHMARK(correctionResult)->Unit(benchmark::kMillisecond);
BENCHMARK(correctionProgress)->Unit(benchmark::kMillisecond);
BENCHMARK(streamedParse)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
