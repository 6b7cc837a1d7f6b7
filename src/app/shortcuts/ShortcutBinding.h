#pragma once

#include "shortcuts/KeyCombination.h"

#include <QString>
#include <optional>

namespace corvane {

// What became of one named shortcut on this desktop, whichever backend binds it (X11 key grabs, a
// desktop's own keybindings, the global-shortcuts portal). Every view that shows a shortcut reads it:
// only a bound shortcut is shown by its keys; anything else is shown as "Non défini" with its reason.
// Plain value, any thread.
struct ShortcutBinding {
    enum class State {
        unset,    // no combination recorded
        idle,     // recorded, nothing asked for it yet
        pending,  // asked for; the backend answers later (a desktop dialog, an asynchronous bus call)
        bound,    // pressing `keys` reaches us
        notBound, // asked for and refused: see `reason`
    };
    enum class Reason {
        none,
        heldElsewhere,  // another program holds the combination
        keyUnsupported, // this desktop cannot bind that key or modifier
        noBackend,      // no way to bind global shortcuts in this session
        refused,        // the desktop or the person declined it
    };

    State state = State::unset;
    // bound: the keys that really reach us, which a desktop may have chosen itself; otherwise the keys
    // asked for, none when unset.
    std::optional<KeyCombination> keys;
    Reason reason = Reason::none;
    // notBound: who holds the keys or what the desktop said, when the backend knows ("GNOME Shell").
    // bound: the desktop's own words for the keys, when it chose them itself. Otherwise empty.
    QString detail;

    bool isBound() const { return state == State::bound; }
    bool operator==(const ShortcutBinding&) const = default;
};

namespace ShortcutBindingText {

// How a view names the keys of a bound shortcut: the desktop's own words when it chose them, else the
// keys' display text. Empty when the binding has no keys.
QString boundKeys(const ShortcutBinding& binding);
// "Non défini": how every view names a shortcut that does not work.
QString notSet();
// Why it does not work, as the end of a sentence in French: "Ctrl+Alt+Space est déjà pris par un autre
// programme". Empty for a bound or idle shortcut.
QString reason(const ShortcutBinding& binding);
// "Non défini : <reason>", or "Non défini" alone when there is no reason to give.
QString notSetWithReason(const ShortcutBinding& binding);
// The reason as a sentence of its own: "Ctrl+Alt+Space est déjà pris par un autre programme." Empty when
// there is no reason to give.
QString reasonSentence(const ShortcutBinding& binding);
// What the person can do about a shortcut that does not work, where the recorder is not at hand: "Choisis-en
// un autre dans Réglages › Raccourcis." ("un" alone when none is recorded). Empty for a bound shortcut.
QString remedy(const ShortcutBinding& binding);

} // namespace ShortcutBindingText

} // namespace corvane
