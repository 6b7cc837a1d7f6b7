/*
 * Each call to next() pulls tokens until the decoder gives up some text or the generation ends.
 * Ending takes two stages: finished_ stops the pulling, then the decoder is flushed, and done_ is
 * set once the closing info has been handed out.
 */
#include "lm/GenerationStream.h"

#include <algorithm>

namespace corvane::lm {

GenerationStream::GenerationStream(TokenIterator& iterator, int promptTokenCount, const Tokenizer& tokenizer,
                                   std::vector<int32_t> stopTokenIds, std::stop_token stop)
    : iterator_(iterator), decoder_(tokenizer), stopIds_(std::move(stopTokenIds)), stop_(std::move(stop)) {
    info_.promptTokenCount = promptTokenCount;
}

std::optional<GenerationEvent> GenerationStream::next() {
    if (done_)
        return std::nullopt;
    if (!started_) {
        started_ = true;
        start_ = Clock::now();
    }
    while (!finished_) {
        if (stop_.stop_requested() || iterator_.cancelled()) {
            info_.stopReason = StopReason::Cancelled;
            finished_ = true;
            break;
        }
        std::optional<int32_t> token = iterator_.next();
        // Also set when the first pull yields no token or a stop id, so prompt time still covers
        // that pull.
        if (info_.generationTokenCount == 0 && firstToken_ == Clock::time_point{})
            firstToken_ = Clock::now();
        if (!token) {
            // An empty result means either cancellation or a spent budget, so both cancel sources
            // are asked again.
            info_.stopReason =
                iterator_.cancelled() || stop_.stop_requested() ? StopReason::Cancelled : StopReason::Length;
            finished_ = true;
            break;
        }
        if (std::find(stopIds_.begin(), stopIds_.end(), *token) != stopIds_.end()) {
            info_.stopReason = StopReason::Stop;
            finished_ = true;
            break;
        }
        ++info_.generationTokenCount;
        std::string text = decoder_.push(*token);
        // A token that completes no text is counted, and the loop pulls another.
        if (!text.empty())
            return TextChunk{std::move(text)};
    }
    if (std::string rest = decoder_.finish(); !rest.empty())
        return TextChunk{std::move(rest)};
    const auto end = Clock::now();
    // Cancelled before the first pull: all elapsed time counts as prompt time and generation time
    // is zero.
    if (firstToken_ == Clock::time_point{})
        firstToken_ = end;
    info_.promptSeconds = std::chrono::duration<double>(firstToken_ - start_).count();
    info_.generationSeconds = std::chrono::duration<double>(end - firstToken_).count();
    done_ = true;
    return info_;
}

} // namespace corvane::lm
