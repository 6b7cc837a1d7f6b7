/*
 * Compares the phase before with the phase after and picks the French sentence to announce, or
 * none.
 */
#include "panel/PanelAnnouncement.h"

namespace corvane::PanelAnnouncement {

namespace {
QString kind(const std::variant<CorrectionResult, TranslationResult, RephraseResult>& value) {
    // The index follows the order of the variant's types: a TranslationResult has index 1.
    // Reordering them would change the words without a compile error.
    switch (value.index()) {
    case 0:
        return QStringLiteral("Correction");
    case 1:
        return QStringLiteral("Traduction");
    default:
        return QStringLiteral("Reformulation");
    }
}
} // namespace

std::optional<QString> message(const SessionPhase& from, const SessionPhase& to) {
    if (const AssistDraft* draft = to.draft(); draft && !from.isDrafting())
        return kind(draft->value) + QStringLiteral(" en cours d'écriture");
    if (const AssistResult* result = to.result(); result && from.isDrafting())
        return kind(result->value) + QStringLiteral(" prête");
    return std::nullopt;
}

} // namespace corvane::PanelAnnouncement
