#pragma once

#include <QString>

namespace corvane {

// One word-level change as the learner reads it: the removed and the inserted text, both trimmed. A pure
// insertion or deletion carries a neighbouring word as context on both sides.
struct ChangeHunk {
    QString wrong;
    QString right;

    bool operator==(const ChangeHunk&) const = default;
};

} // namespace corvane
