#pragma once

#include "kit/settings/SettingsStore.h"
#include "shortcuts/KeyGrabber.h"
#include "shortcuts/ShortcutBinding.h"
#include "shortcuts/ShortcutName.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace corvane {

// The named global shortcuts: their recorded combinations, kept in the settings store under
// "shortcuts.<name>", the system grab of each one that has a release handler, and what became of
// that grab (binding()). A name's default is stored the first time the name is declared while nothing
// is stored; after that only the stored value counts, and a removed shortcut (stored as an empty text)
// stays removed. A combination that another program holds is reported through binding() and the log,
// never silently dropped; the other shortcuts still work.
//
// Once per name (the first final answer after its handler is first registered), a stored combination
// equal to the name's former default (the Alt+Space family) that cannot be grabbed is replaced by
// today's default, with a log line: those keys are the window menu or launcher of every common desktop.
//
// Threads: GUI thread only (the grabber signals there, handlers run there).
class GlobalShortcuts : public QObject {
    Q_OBJECT

public:
    // `grabber` (a key grabber or a desktop shortcut service, see KeyGrabber) may be null (no X server
    // and no desktop service): every handled shortcut is then not bound, for want of a backend.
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
    // What the desktop made of the name's combination: the one truth every view shows.
    ShortcutBinding binding(ShortcutName name) const;
    // Who chooses the keys on this desktop (see KeyGrabber::KeysOwner); Corvane without a backend.
    KeyGrabber::KeysOwner keysOwner() const;
    // Where the desktop owns the keys and has a dialog for them: shows it.
    void openKeysDialog();

    static QString storageKey(ShortcutName name);

Q_SIGNALS:
    void combinationChanged(corvane::ShortcutName name);
    void bindingChanged(corvane::ShortcutName name);

private:
    void regrab(ShortcutName name);
    void release(ShortcutName name);
    bool migrateFormerDefault(ShortcutName name, const KeyCombination& refused);
    void setBinding(ShortcutName name, ShortcutBinding binding);
    void settle(ShortcutName name, KeyGrabber::Result result, const QString& detail);
    void keyReleased(const KeyCombination& combination);
    void nameReleased(ShortcutName name);
    ShortcutBinding refusal(const KeyCombination& combination, KeyGrabber::Result result,
                            const QString& detail) const;

    std::shared_ptr<SettingsStore> m_store;
    QPointer<KeyGrabber> m_grabber;
    std::map<ShortcutName, std::function<void()>> m_handlers;
    std::map<ShortcutName, KeyCombination> m_grabbed; // what this object holds grabbed, per name
    std::map<ShortcutName, KeyCombination> m_pending; // asked of a service that answers later
    std::map<ShortcutName, ShortcutBinding> m_bindings;
    std::set<ShortcutName> m_formerDefaultUnchecked; // registered, former default not looked at yet
};

} // namespace corvane
