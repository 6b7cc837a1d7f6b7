#pragma once

#include "kit/models/PanelFormat.h"
#include "kit/models/WritingMode.h"
#include "kit/session/AssistSessionState.h"

#include <QStringList>
#include <optional>

// The texts of the loading pill and of the panel's status line.
namespace corvane::SessionStatus {

// "Corvane relit ta phrase", "Corvane traduit ton texte"…
QString pillSpokenLabel(WritingMode mode, PanelFormat format);

// One word per language, French, English, Spanish, German, Italian.
QStringList pillWords(WritingMode mode);

// The status line under the panel's header; nothing when there is nothing to say.
std::optional<QString> statusLabel(const SessionPhase& phase, WritingMode mode, PanelFormat format,
                                   bool isSlow, bool isEnriching, const SessionChallenge& challenge);

} // namespace corvane::SessionStatus
