#pragma once

#include "kit/models/RawEnum.h"

#include <QString>
#include <optional>

namespace corvane {

// interactive: a user waits for it (first passes); background: its result arrives later (second passes).
enum class GenerationPriority { interactive, background };

template <> struct RawEnumCases<GenerationPriority> {
    static constexpr std::array<RawEnumCase<GenerationPriority>, 2> cases{{
        {GenerationPriority::interactive, u"interactive"},
        {GenerationPriority::background, u"background"},
    }};
};

struct GenerationRequest {
    QString system;
    QString user;
    qint64 maxTokens = 0;
    double temperature = 0;
    GenerationPriority priority = GenerationPriority::interactive;
    // Whether the reply mostly copies text of the prompt (a correction, a rephrasing), so that an engine
    // may verify tokens drafted from the prompt along with each one it generates.
    bool copiesPrompt = false;

    bool operator==(const GenerationRequest&) const = default;
};

struct GenerationMetrics {
    qint64 promptTokens = 0;
    qint64 reusedPromptTokens = 0; // of the prompt tokens, those whose cached state was reused
    qint64 generatedTokens = 0;
    double promptSeconds = 0;
    double generationSeconds = 0;

    double tokensPerSecond() const {
        return generationSeconds > 0 ? double(generatedTokens) / generationSeconds : 0;
    }

    bool operator==(const GenerationMetrics&) const = default;
};

struct GenerationOutput {
    QString text; // the whole generated text, untrimmed
    std::optional<GenerationMetrics> metrics;

    bool operator==(const GenerationOutput&) const = default;
};

} // namespace corvane
