#pragma once

#include "kit/text/TextRange.h"

#include <QStringView>
#include <optional>

namespace corvane::SentenceLocator {

// The sentence of the text around the caret (UTF-16 offsets), without its surrounding white space.
// Sentences never cross a line break; a caret at the very end belongs to the last character's line.
std::optional<TextRange> range(QStringView text, qsizetype caret);

} // namespace corvane::SentenceLocator
