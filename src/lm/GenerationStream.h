#pragma once

#include "lm/TokenIterator.h"
#include "lm/Tokenizer.h"

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

namespace corvane::lm {

enum class StopReason { Stop, Length, Cancelled };

// What a finished generation measured.
struct CompletionInfo {
    int promptTokenCount = 0;
    int generationTokenCount = 0;
    double promptSeconds = 0;     // from the first request to the first token (the iterator's prefill)
    double generationSeconds = 0; // from the first token to the end
    StopReason stopReason = StopReason::Stop;
    bool operator==(const CompletionInfo&) const = default;
};

struct TextChunk {
    std::string text;
    bool operator==(const TextChunk&) const = default;
};

using GenerationEvent = std::variant<TextChunk, CompletionInfo>;

// Turns a token iterator into events: text chunks (whole UTF-8 characters only) as tokens arrive, then
// one CompletionInfo, then nothing. Ends at a stop id (not shown as text), at the iterator's budget, or
// when `stop` is triggered (checked between tokens). Pulled by one thread.
class GenerationStream {
public:
    GenerationStream(TokenIterator& iterator, int promptTokenCount, const Tokenizer& tokenizer,
                     std::vector<int32_t> stopTokenIds, std::stop_token stop = {});

    std::optional<GenerationEvent> next();

private:
    using Clock = std::chrono::steady_clock;
    TokenIterator& iterator_;
    StreamingDecoder decoder_;
    std::vector<int32_t> stopIds_;
    std::stop_token stop_;
    CompletionInfo info_;
    Clock::time_point start_{}, firstToken_{};
    bool started_ = false, finished_ = false, done_ = false;
};

} // namespace corvane::lm
