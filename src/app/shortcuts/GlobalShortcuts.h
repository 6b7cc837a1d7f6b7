#pragma once

#include "kit/settings/SettingsStore.h"
#include "shortcuts/KeyGrabber.h"
#include "shortcuts/ShortcutName.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

namespace corvane {

// The named global shortcuts: their recorded combinations, kept in the settings store under
// "shortcuts.<name>", the system grab of each one that has a release handler, and what became of
// that grab. A name's default is stored the first time the name is declared while nothing is stored;
// after that only the stored value counts, and a removed shortcut (stored as an empty text) stays
// removed. A combination that another program holds is reported through state() and the log, never
// silently dropped; the other shortcuts still work.
//
// Threads: GUI thread only (the grabber signals there, handlers run there).
class GlobalShortcuts : public QObject {
    Q_OBJECT

public:
    enum class State {
        unset,       // no combination recorded
        idle,        // recorded, no handler asks for it yet
        active,      // grabbed: a release calls the handler
        unavailable, // another program holds it, or this desktop cannot grab it
    };

    // `grabber` may be null (no X server): every handled shortcut is then unavailable.
    GlobalShortcuts(std::shared_ptr<SettingsStore> store, KeyGrabber* grabber, QObject* parent = nullptr);
    ~GlobalShortcuts() override;

    // Stores the default when nothing is stored for the name yet.
    void declare(ShortcutName name);
    std::optional<KeyCombination> combination(ShortcutName name) const;
    // What a recorder writes: a new combination, or none to remove the shortcut. Re-grabs at once; the
    // same combination again retries a grab that another program held.
    void setCombination(ShortcutName name, const std::optional<KeyCombination>& combination);
    // Calls `handler` each time the name's combination is released; follows later recordings.
    void onKeyUp(ShortcutName name, std::function<void()> handler);
    State state(ShortcutName name) const;

    static QString storageKey(ShortcutName name);

Q_SIGNALS:
    void combinationChanged(corvane::ShortcutName name);
    void stateChanged(corvane::ShortcutName name);

private:
    void regrab(ShortcutName name);
    void release(ShortcutName name);
    void setState(ShortcutName name, State state);
    void keyReleased(const KeyCombination& combination);
    void nameReleased(ShortcutName name);

    std::shared_ptr<SettingsStore> m_store;
    QPointer<KeyGrabber> m_grabber;
    std::map<ShortcutName, std::function<void()>> m_handlers;
    std::map<ShortcutName, KeyCombination> m_grabbed; // what this object holds grabbed, per name
    std::map<ShortcutName, State> m_states;
};

} // namespace corvane
