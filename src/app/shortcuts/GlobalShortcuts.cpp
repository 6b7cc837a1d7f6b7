/*
 * Keeps each shortcut's stored combination and its registration with the key grabber in step.
 * Changes go through regrab(), which releases the old keys, asks for the wanted ones and records
 * the outcome with setBinding(); a pending request is completed later by settle(). Held keys live
 * in m_grabbed and unanswered requests in m_pending, and a key release is matched against
 * m_grabbed to find its handler. A name is registered only once onKeyUp() has given it a handler.
 * The first final outcome may also move a former default to the current one.
 */
#include "shortcuts/GlobalShortcuts.h"

#include "kit/app/Log.h"

namespace corvane {

namespace {

using State = ShortcutBinding::State;
using Reason = ShortcutBinding::Reason;

// Set once the name's first registration has looked at a former default, whatever it found.
QString formerDefaultCheckedKey(ShortcutName name) {
    return QStringLiteral("shortcuts.formerDefaultChecked.") + rawValue(name);
}

bool holds(const std::map<ShortcutName, KeyCombination>& map, const KeyCombination& combination) {
    for (const auto& [name, held] : map)
        if (held == combination)
            return true;
    return false;
}

} // namespace

GlobalShortcuts::GlobalShortcuts(std::shared_ptr<SettingsStore> store, KeyGrabber* grabber, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_grabber(grabber) {
    // Without a grabber, combinations can still be stored, and a name that has both keys and a
    // handler ends up notBound with noBackend.
    if (!m_grabber)
        return;
    connect(m_grabber, &KeyGrabber::released, this, &GlobalShortcuts::keyReleased);
    connect(m_grabber, &KeyGrabber::namedReleased, this, &GlobalShortcuts::nameReleased);
    connect(m_grabber, &KeyGrabber::bindingsChanged, this, [this] {
        for (const auto& [name, handler] : m_handlers)
            regrab(name);
    });
    connect(m_grabber, &KeyGrabber::settled, this, &GlobalShortcuts::settle);
}

GlobalShortcuts::~GlobalShortcuts() {
    if (!m_grabber)
        return;
    // A desktop service keeps its bindings past this process: they stay for the next launch, as keys
    // recorded in the settings do.
    if (m_grabber->bindsPerName())
        return;
    for (const auto& [name, combination] : m_grabbed)
        m_grabber->ungrab(combination);
}

QString GlobalShortcuts::storageKey(ShortcutName name) {
    return QStringLiteral("shortcuts.") + rawValue(name);
}

void GlobalShortcuts::declare(ShortcutName name) {
    // An empty text counts as stored, so a shortcut the person cleared does not get its default
    // back at the next launch.
    if (!m_store->string(storageKey(name)))
        m_store->set(storageKey(name), defaultCombination(name).storageText());
}

std::optional<KeyCombination> GlobalShortcuts::combination(ShortcutName name) const {
    const auto stored = m_store->string(storageKey(name));
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return KeyCombination::fromStorageText(*stored);
}

void GlobalShortcuts::setCombination(ShortcutName name, const std::optional<KeyCombination>& combination) {
    // A missing entry and a cleared one both read as no combination. The second test lets clearing
    // an undeclared name go on and store the empty text, which keeps declare() from filling in the
    // default.
    if (this->combination(name) == combination && m_store->string(storageKey(name))) {
        // Recording the same keys again retries a grab that another program held.
        if (binding(name).state == State::notBound)
            regrab(name);
        return;
    }
    // The person's own choice is never moved, even to keys of a former default.
    if (m_formerDefaultUnchecked.erase(name))
        m_store->set(formerDefaultCheckedKey(name), true);
    m_store->set(storageKey(name), combination ? combination->storageText() : QString());
    // Comes after the store is written, because regrab() reads the wanted combination back from
    // there.
    regrab(name);
    Q_EMIT combinationChanged(name);
}

void GlobalShortcuts::onKeyUp(ShortcutName name, std::function<void()> handler) {
    m_handlers[name] = std::move(handler);
    // The mark must be in place before regrab(), since a grabber that answers at once reaches
    // setBinding() within that call.
    if (!m_store->boolean(formerDefaultCheckedKey(name)).value_or(false))
        m_formerDefaultUnchecked.insert(name);
    regrab(name);
}

ShortcutBinding GlobalShortcuts::binding(ShortcutName name) const {
    if (const auto it = m_bindings.find(name); it != m_bindings.end())
        return it->second;
    // No outcome is recorded yet, so the state follows from the store alone.
    const auto keys = combination(name);
    return {keys ? State::idle : State::unset, keys, Reason::none, {}};
}

KeyGrabber::KeysOwner GlobalShortcuts::keysOwner() const {
    return m_grabber ? m_grabber->keysOwner() : KeyGrabber::KeysOwner::corvane;
}

void GlobalShortcuts::openKeysDialog() {
    if (m_grabber && m_grabber->keysOwner() == KeyGrabber::KeysOwner::desktopDialog)
        m_grabber->openKeysDialog();
}

bool GlobalShortcuts::migrateFormerDefault(ShortcutName name, const KeyCombination& refused) {
    // When the former and current defaults are equal, moving would only ask for the refused keys
    // again.
    if (refused != formerDefaultCombination(name) || refused == defaultCombination(name))
        return false;
    const KeyCombination now = defaultCombination(name);
    qCInfo(lcShortcuts, "Shortcut %s: the former default %s cannot be set here; it becomes %s",
           qUtf8Printable(rawValue(name)), qUtf8Printable(refused.storageText()),
           qUtf8Printable(now.storageText()));
    m_store->set(storageKey(name), now.storageText());
    regrab(name);
    Q_EMIT combinationChanged(name);
    // Tells setBinding() that the nested call made through regrab() has already recorded the
    // outcome for the new keys.
    return true;
}

void GlobalShortcuts::release(ShortcutName name) {
    // A pending request is given up as well, so a late answer finds no entry in settle().
    for (auto* map : {&m_grabbed, &m_pending}) {
        const auto it = map->find(name);
        if (it == map->end())
            continue;
        // Copied because erasing invalidates the iterator. The erase comes before the holds() test
        // below, or this name would count as a user of its own keys and they would never be
        // ungrabbed.
        const KeyCombination held = it->second;
        map->erase(it);
        if (m_grabber && m_grabber->bindsPerName()) {
            m_grabber->unbind(name, held);
            continue;
        }
        // Two names may share a combination; the grab stays while one of them still uses it.
        if (!holds(m_grabbed, held) && m_grabber)
            m_grabber->ungrab(held);
    }
}

void GlobalShortcuts::regrab(ShortcutName name) {
    release(name);
    const auto wanted = combination(name);
    if (!wanted) {
        setBinding(name, {State::unset, std::nullopt, Reason::none, {}});
        return;
    }
    // Keys without a handler would be taken from other programs for nothing; onKeyUp() comes back
    // here once there is one.
    if (!m_handlers.count(name)) {
        setBinding(name, {State::idle, wanted, Reason::none, {}});
        return;
    }
    const bool perName = m_grabber && m_grabber->bindsPerName();
    // If correct and translate share one combination, grab() runs only for the first; the second
    // joins it here, and keyReleased() then runs both handlers. A service that binds per name
    // needs a bind() for each.
    if (!perName && holds(m_grabbed, *wanted)) {
        m_grabbed[name] = *wanted;
        setBinding(name, {State::bound, wanted, Reason::none, {}});
        return;
    }
    const auto result = !m_grabber ? KeyGrabber::Result::unsupported
                        : perName  ? m_grabber->bind(name, *wanted)
                                   : m_grabber->grab(*wanted);
    switch (result) {
    case KeyGrabber::Result::grabbed:
        m_grabbed[name] = *wanted;
        setBinding(
            name, {State::bound, wanted, Reason::none, perName ? m_grabber->boundKeysText(name) : QString()});
        return;
    case KeyGrabber::Result::pending:
        // Leaving the switch here records the general reason refused and puts nothing in
        // m_pending.
        if (!perName)
            break; // a key grabber answers at once
        m_pending[name] = *wanted;
        setBinding(name, {State::pending, wanted, Reason::none, {}});
        return;
    default:
        break;
    }
    setBinding(name, refusal(*wanted, result, {}));
}

ShortcutBinding GlobalShortcuts::refusal(const KeyCombination& combination, KeyGrabber::Result result,
                                         const QString& detail) const {
    Reason reason = Reason::refused;
    // Tested first, because regrab() reports a missing grabber as unsupported too, which would
    // otherwise read as a fault of the key.
    if (!m_grabber)
        reason = Reason::noBackend;
    else if (result == KeyGrabber::Result::heldElsewhere)
        reason = Reason::heldElsewhere;
    else if (result == KeyGrabber::Result::unsupported)
        reason = Reason::keyUnsupported;
    return {State::notBound, combination, reason, detail};
}

void GlobalShortcuts::settle(ShortcutName name, KeyGrabber::Result result, const QString& detail) {
    // A repeated pending answer is no outcome and leaves the entry waiting.
    const auto it = m_pending.find(name);
    if (it == m_pending.end() || result == KeyGrabber::Result::pending)
        return; // an answer to a request given up since
    const KeyCombination asked = it->second;
    m_pending.erase(it);
    if (result == KeyGrabber::Result::grabbed) {
        m_grabbed[name] = asked;
        setBinding(name, {State::bound, asked, Reason::none,
                          m_grabber ? m_grabber->boundKeysText(name) : QString()});
    } else {
        setBinding(name, refusal(asked, result, detail));
    }
}

void GlobalShortcuts::setBinding(ShortcutName name, ShortcutBinding binding) {
    if (binding.state == State::notBound) {
        const QString keys = binding.keys ? binding.keys->storageText() : QString();
        if (binding.reason == Reason::heldElsewhere)
            qCWarning(lcShortcuts, "Shortcut %s (%s) is held by another program; it is not set",
                      qUtf8Printable(rawValue(name)), qUtf8Printable(keys));
        else
            qCWarning(lcShortcuts, "Shortcut %s (%s) cannot be registered on this desktop",
                      qUtf8Printable(rawValue(name)), qUtf8Printable(keys));
    }
    // The first final answer after the first registration decides whether a former default moves.
    if (binding.state != State::pending && binding.state != State::idle &&
        m_formerDefaultUnchecked.erase(name)) {
        // The name has left the unchecked set before the migration, which re-enters this method
        // through regrab(). A refusal of the new keys is therefore recorded as it stands and moves
        // nothing again.
        m_store->set(formerDefaultCheckedKey(name), true);
        if (binding.state == State::notBound && binding.keys && migrateFormerDefault(name, *binding.keys))
            return;
    }
    const auto it = m_bindings.find(name);
    if (it != m_bindings.end() && it->second == binding)
        return;
    m_bindings[name] = std::move(binding);
    // Emitted after the map is updated, so a slot that calls binding() sees the new state; an
    // unchanged outcome emits nothing.
    Q_EMIT bindingChanged(name);
}

void GlobalShortcuts::keyReleased(const KeyCombination& combination) {
    // Copy first: a handler may record another combination and change the maps.
    std::vector<std::function<void()>> due;
    for (const auto& [name, held] : m_grabbed)
        if (held == combination)
            if (const auto it = m_handlers.find(name); it != m_handlers.end())
                due.push_back(it->second);
    for (const auto& handler : due)
        handler();
}

void GlobalShortcuts::nameReleased(ShortcutName name) {
    // A release for a name whose request is still pending, or was given up, runs nothing.
    if (!m_grabbed.count(name))
        return;
    if (const auto it = m_handlers.find(name); it != m_handlers.end()) {
        // The copy keeps the closure alive while it runs, even if it calls onKeyUp() and replaces
        // its own entry.
        const std::function<void()> handler = it->second;
        handler();
    }
}

} // namespace corvane
