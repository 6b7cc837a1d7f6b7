#pragma once

#include "shortcuts/KeyCombination.h"
#include "shortcuts/ShortcutName.h"

#include <QObject>

namespace corvane {

// A system-wide grab of key combinations: the platform tells us when a grabbed combination goes
// down and when it comes up. Implementations live on the GUI thread and signal there.
//
// Two kinds exist. A key grabber (X11) grabs combinations and signals pressed/released with the keys;
// GlobalShortcuts shares one grab between names that use the same keys. A desktop shortcut service
// (GNOME custom keybindings, the GlobalShortcuts portal, KGlobalAccel, sway) binds one action per name:
// it answers bindsPerName(), is asked through bind()/unbind(), and signals namedPressed/namedReleased.
// A service that reports presses only (isPressOnly()) signals namedReleased right after namedPressed.
// A service that answers later (a desktop asking the person first) answers bind() with pending and
// signals settled() with the final answer.
class KeyGrabber : public QObject {
    Q_OBJECT

public:
    enum class Result {
        grabbed,
        heldElsewhere, // another program already grabbed the combination
        unsupported,   // the key cannot be grabbed on this desktop
        refused,       // the desktop or the person declined it
        pending,       // bind() only: the answer comes later through settled()
    };

    // Who chooses the keys. `corvane`: the recorded combination is what gets bound. Otherwise the desktop
    // owns them: a recorded combination is only the preferred one for a name the desktop does not hold
    // yet, and the keys of a bound name change in the desktop's own dialog (`desktopDialog`, opened by
    // openKeysDialog()) or only in its settings (`desktopSettings`).
    enum class KeysOwner { corvane, desktopDialog, desktopSettings };

    using QObject::QObject;

    virtual Result grab(const KeyCombination& combination) = 0;
    virtual void ungrab(const KeyCombination& combination) = 0;

    virtual bool bindsPerName() const { return false; }
    virtual bool isPressOnly() const { return false; }
    virtual Result bind(ShortcutName name, const KeyCombination& combination) {
        Q_UNUSED(name);
        return grab(combination);
    }
    virtual void unbind(ShortcutName name, const KeyCombination& combination) {
        Q_UNUSED(name);
        ungrab(combination);
    }
    // A desktop that chooses the keys itself (the GlobalShortcuts portal) says in its own words which keys
    // it bound to the name; empty when the keys are the ones asked for.
    virtual QString boundKeysText(ShortcutName name) const {
        Q_UNUSED(name);
        return {};
    }
    virtual KeysOwner keysOwner() const { return KeysOwner::corvane; }
    // desktopDialog: shows the desktop's dialog where the person changes Corvane's keys; a change made
    // there comes as bindingsChanged().
    virtual void openKeysDialog() {}

Q_SIGNALS:
    // Every press of a grabbed combination, auto-repeats included.
    void pressed(const corvane::KeyCombination& combination);
    // One release per press-and-hold: auto-repeat gives no release of its own.
    void released(const corvane::KeyCombination& combination);
    // The same, from a service that binds per name.
    void namedPressed(corvane::ShortcutName name);
    void namedReleased(corvane::ShortcutName name);
    // The desktop's bindings changed by themselves (a dialog answered, a configuration reloaded): every name
    // is worth binding again.
    void bindingsChanged();
    // The final answer for a bind() that returned pending (never pending again). `detail` names the
    // holder or what the desktop said, when known.
    void settled(corvane::ShortcutName name, corvane::KeyGrabber::Result result, const QString& detail);
};

} // namespace corvane
