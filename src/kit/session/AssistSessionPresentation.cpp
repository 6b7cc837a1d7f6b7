// What the panel reads that the session derives from its observable state.
#include "kit/session/AssistSession.h"
#include "kit/session/SessionStatus.h"
#include "kit/settings/AppSettings.h"

namespace corvane {

// A finished result comes first. While the phase is still drafting, the draft is turned into a
// result so there is something to show before the run ends. Idle, loading and failed phases give
// nullopt.
std::optional<AssistResult> AssistSession::shownResult() const {
    if (const AssistResult* result = m_phase.result())
        return *result;
    if (const AssistDraft* draft = m_phase.draft())
        return draft->result();
    return std::nullopt;
}

// Stricter than shownResult(): a draft gives nullopt, so a caller that needs the finished result
// never gets a partial one.
std::optional<AssistResult> AssistSession::result() const {
    if (const AssistResult* result = m_phase.result())
        return *result;
    return std::nullopt;
}

QStringList AssistSession::pillWords() const {
    return SessionStatus::pillWords(m_mode);
}

QString AssistSession::pillSpokenLabel() const {
    return SessionStatus::pillSpokenLabel(m_mode, format());
}

std::optional<QString> AssistSession::statusLabel() const {
    return SessionStatus::statusLabel(m_phase, m_mode, format(), m_isSlow, m_isEnriching, m_challenge);
}

// The lock holds in correct mode alone: a quiz left in preparation or play doesn't lock the other
// modes.
bool AssistSession::isChallengeLocking() const {
    return m_mode == WritingMode::correct && m_challenge.isLocking();
}

std::optional<AssistSession::Banner> AssistSession::banner() const {
    if (!m_selection)
        return std::nullopt;
    // Tested before the caret case, so a selection that is both read-only and expanded from the
    // caret shows the read-only banner.
    if (!m_selection->isEditable)
        return Banner::readOnly;
    if (m_selection->isExpandedFromCaret)
        return Banner::sentenceUnderCaret;
    return std::nullopt;
}

bool AssistSession::canReviseLater() const {
    return m_settings->spacedRepetition();
}

} // namespace corvane
