/*
 * Turns a binding into the French texts that views show. reason() picks the fragment by state
 * first and, for a refused shortcut, by reason. notSetWithReason() and reasonSentence() wrap that
 * fragment and rely on its being empty when there is nothing to explain; remedy() looks at the
 * state alone.
 */
#include "shortcuts/ShortcutBinding.h"

namespace corvane::ShortcutBindingText {

QString boundKeys(const ShortcutBinding& binding) {
    // The state is tested first because detail describes keys only when bound; in a refusal it can
    // name the holder instead.
    if (binding.isBound() && !binding.detail.isEmpty())
        return binding.detail;
    return binding.keys ? binding.keys->displayText() : QString();
}

QString notSet() {
    return QStringLiteral("Non défini");
}

QString reason(const ShortcutBinding& binding) {
    using S = ShortcutBinding::State;
    using R = ShortcutBinding::Reason;
    const QString keys = binding.keys ? binding.keys->displayText() : QString();
    switch (binding.state) {
    case S::unset:
        return QStringLiteral("aucun raccourci n'est enregistré");
    case S::pending:
        return QStringLiteral("%1 attend l'accord du bureau").arg(keys);
    case S::idle:
    case S::bound:
        return {};
    // Only this state reaches the second switch, so a reason left in any other state has no
    // effect.
    case S::notBound:
        break;
    }
    switch (binding.reason) {
    case R::heldElsewhere:
        // With the detail "GNOME Shell" this gives "Ctrl+Alt+Space est déjà pris par GNOME Shell".
        // The two-argument arg() fills both places in one pass, so a percent sign in the keys is
        // not taken for a placeholder.
        return binding.detail.isEmpty() ? QStringLiteral("%1 est déjà pris par un autre programme").arg(keys)
                                        : QStringLiteral("%1 est déjà pris par %2").arg(keys, binding.detail);
    case R::keyUnsupported:
        return QStringLiteral("%1 ne peut pas être utilisé sur ce bureau").arg(keys);
    case R::noBackend:
        return QStringLiteral("ce bureau ne permet pas de raccourci global");
    case R::refused:
        return binding.detail.isEmpty()
                   ? QStringLiteral("le bureau a refusé %1").arg(keys)
                   : QStringLiteral("le bureau a refusé %1 (%2)").arg(keys, binding.detail);
    case R::none:
        break;
    }
    return {};
}

QString notSetWithReason(const ShortcutBinding& binding) {
    const QString why = reason(binding);
    return why.isEmpty() ? notSet() : notSet() + QStringLiteral(" : ") + why;
}

QString reasonSentence(const ShortcutBinding& binding) {
    const QString why = reason(binding);
    if (why.isEmpty())
        return {};
    // front() needs a non-empty string, hence the check above.
    return why.front().toUpper() + why.mid(1) + u'.';
}

QString remedy(const ShortcutBinding& binding) {
    using S = ShortcutBinding::State;
    switch (binding.state) {
    case S::bound:
    case S::idle:
        return {};
    case S::unset:
        return QStringLiteral("Choisis-en un dans Réglages › Raccourcis.");
    case S::pending:
        return QStringLiteral("Réponds à la demande du bureau, ou choisis-en un autre dans Réglages › "
                              "Raccourcis.");
    case S::notBound:
        break;
    }
    return QStringLiteral("Choisis-en un autre dans Réglages › Raccourcis.");
}

} // namespace corvane::ShortcutBindingText
