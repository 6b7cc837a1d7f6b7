#pragma once

#include <QString>

namespace corvane::ThinkBlockStripper {

// Removes leading "<think>…</think>" blocks and a stray closing tag before the answer, then trims. Empty
// while the reply is still inside an unclosed block.
QString strip(QStringView reply);

} // namespace corvane::ThinkBlockStripper
