#pragma once

#include "kit/models/Language.h"

#include <QStringList>
#include <optional>

namespace corvane::SpeechVoices {

// The voice each language prefers ("fr-fr", "en-us", "es", "de", "it").
QString preferred(Language language);
// The preferred voice when the list has it exactly, else the first voice of the language ("en" or
// "en-..."), else none.
std::optional<QString> identifier(Language language, const QStringList& available);

} // namespace corvane::SpeechVoices
