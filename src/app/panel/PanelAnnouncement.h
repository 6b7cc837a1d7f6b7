#pragma once

#include "kit/session/AssistSessionState.h"

#include <optional>

namespace corvane::PanelAnnouncement {

// What a screen reader hears when the panel's phase changes: the start of a draft and the result that
// follows a draft. A result straight after loading, later drafts and failures say nothing.
std::optional<QString> message(const SessionPhase& from, const SessionPhase& to);

} // namespace corvane::PanelAnnouncement
