#pragma once

#include "kit/models/CEFRLevel.h"
#include "kit/models/DetailLevel.h"
#include "kit/models/EnglishVariant.h"
#include "kit/models/Language.h"

#include <optional>

namespace corvane {

// What every request needs to know of the user; the application settings build it.
struct AssistContext {
    Language nativeLanguage = Language::french;
    EnglishVariant englishVariant = EnglishVariant::us;
    std::optional<CEFRLevel> level;
    DetailLevel detail = DetailLevel::balanced;
    bool explains = true; // whether corrections get a second pass; read by the session, not the prompts

    bool operator==(const AssistContext&) const = default;
};

} // namespace corvane
