/*
 * Decides what the footer shows as plain data, without creating a widget. One visitor branch per
 * footer kind fills in the leading part and the buttons, then a status text may take over the
 * leading part. Buttons carry an Action value instead of a callback, and PanelFooter ties it to
 * the real operation.
 */
#include "panel/PanelFooterKind.h"

namespace corvane {

namespace {
// Merges the lambdas into one visitor whose overloads std::visit picks by type; a kind added to
// the variant without a lambda here fails to compile.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

using Button = PanelFooterContent::Button;
using Action = PanelFooterContent::Action;

const QString copyKey = QStringLiteral("Ctrl+C");
const QString returnKey = QStringLiteral("↵");
} // namespace

PanelFooterContent PanelFooterContent::make(const PanelFooterKind& kind, const std::optional<QString>& status,
                                            std::optional<qint64> xp) {
    PanelFooterContent content;
    // A status passed with WritingLongText or Review is ignored: their hints and progress keep the
    // leading place.
    const bool showsStatus = status && (std::holds_alternative<PanelFooterKind::Busy>(kind.value) ||
                                        std::holds_alternative<PanelFooterKind::Result>(kind.value) ||
                                        std::holds_alternative<PanelFooterKind::Challenge>(kind.value) ||
                                        std::holds_alternative<PanelFooterKind::CleanText>(kind.value));
    // Tests for presence, not amount: an XP of 0 still gets a chip here, unlike in a review.
    const Leading settledChip = xp ? Leading::xpChip : Leading::nothing;

    std::visit(
        Overloaded{
            [&](const PanelFooterKind::Busy& busy) {
                if (busy.isSlow) {
                    content.buttons = {{QStringLiteral("Annuler"), QStringLiteral("esc"), Action::dismiss}};
                } else {
                    // Same titles, keys and order as the replaceable Result below, but disabled,
                    // so the row keeps its buttons when the result arrives.
                    content.buttons = {{QStringLiteral("Copier"), copyKey, Action::none, false, false},
                                       {QStringLiteral("Remplacer"), returnKey, Action::none, true, false}};
                }
            },
            [&](const PanelFooterKind::WritingLongText& writing) {
                content.leading = Leading::longTextHints;
                // Only exactly 1 takes the singular; 0 and 3 both use the plural form.
                const QString title = writing.remainingParagraphs == 1
                                          ? QStringLiteral("Remplacer · 1 paragraphe restant")
                                          : QStringLiteral("Remplacer · %1 paragraphes restants")
                                                .arg(writing.remainingParagraphs);
                content.buttons = {{QStringLiteral("Copier ce qui est prêt"), QString(), Action::copy, false,
                                    writing.hasFinishedParagraph},
                                   {title, returnKey, Action::none, true, false}};
            },
            [&](const PanelFooterKind::Result& result) {
                content.leading = settledChip;
                if (result.canReplace) {
                    content.buttons = {{QStringLiteral("Copier"), copyKey, Action::copy},
                                       {QStringLiteral("Remplacer"), returnKey, Action::accept, true}};
                } else {
                    // Without a replacement, copying becomes the primary button.
                    content.buttons = {{QStringLiteral("Copier"), copyKey, Action::copy, true}};
                }
            },
            [&](const PanelFooterKind::Review& review) {
                content.leading = Leading::reviewProgress;
                content.showsProgressBar = review.progress.has_value();
                content.showsReviewChip = review.progress && xp && *xp >= 1;
                // Everything is decided and nothing was accepted, so a lone close button remains.
                // It still runs accept, not dismiss.
                if (review.isComplete && !review.hasAccepted) {
                    content.buttons = {{QStringLiteral("Fermer"), returnKey, Action::accept}};
                } else {
                    // The key cap and the enabled state differ: with progress at 0.4 and the
                    // review incomplete, the button shows Return but stays disabled. With neither
                    // progress nor completion it shows no key.
                    const bool showsKey = review.isComplete || review.progress;
                    content.buttons = {
                        {QStringLiteral("Tout accepter"), QStringLiteral("Ctrl+↵"), Action::acceptAllChanges},
                        {QStringLiteral("Remplacer le texte"), showsKey ? returnKey : QString(),
                         Action::accept, true, review.isComplete}};
                }
            },
            [&](const PanelFooterKind::Challenge&) {
                content.leading = Leading::challengeHint;
                content.buttons = {{QStringLiteral("Révéler"), QString(), Action::revealChallenge}};
            },
            [&](const PanelFooterKind::CleanText&) {
                content.leading = settledChip;
                content.buttons = {{QStringLiteral("Fermer"), QStringLiteral("esc"), Action::dismiss}};
            },
        },
        kind.value);
    // Must follow the visit, whose branches would otherwise overwrite it. A Result with 5 XP and a
    // status shows the pill and no chip; a Challenge loses its hint but keeps its button.
    if (showsStatus)
        content.leading = Leading::statusPill;
    return content;
}

} // namespace corvane
