#include "shortcuts/GlobalShortcuts.h"

#include "kit/app/Log.h"

namespace corvane {

GlobalShortcuts::GlobalShortcuts(std::shared_ptr<SettingsStore> store, KeyGrabber* grabber, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_grabber(grabber) {
    if (!m_grabber)
        return;
    connect(m_grabber, &KeyGrabber::released, this, &GlobalShortcuts::keyReleased);
    connect(m_grabber, &KeyGrabber::namedReleased, this, &GlobalShortcuts::nameReleased);
    connect(m_grabber, &KeyGrabber::bindingsChanged, this, [this] {
        for (const auto& [name, handler] : m_handlers)
            regrab(name);
    });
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
    if (this->combination(name) == combination && m_store->string(storageKey(name))) {
        // Recording the same keys again retries a grab that another program held.
        if (state(name) == State::unavailable)
            regrab(name);
        return;
    }
    m_store->set(storageKey(name), combination ? combination->storageText() : QString());
    regrab(name);
    Q_EMIT combinationChanged(name);
}

void GlobalShortcuts::onKeyUp(ShortcutName name, std::function<void()> handler) {
    m_handlers[name] = std::move(handler);
    regrab(name);
}

GlobalShortcuts::State GlobalShortcuts::state(ShortcutName name) const {
    if (const auto it = m_states.find(name); it != m_states.end())
        return it->second;
    return combination(name) ? State::idle : State::unset;
}

void GlobalShortcuts::release(ShortcutName name) {
    const auto it = m_grabbed.find(name);
    if (it == m_grabbed.end())
        return;
    const KeyCombination held = it->second;
    m_grabbed.erase(it);
    if (m_grabber && m_grabber->bindsPerName()) {
        m_grabber->unbind(name, held);
        return;
    }
    // Two names may share a combination; the grab stays while one of them still uses it.
    for (const auto& [other, combination] : m_grabbed)
        if (combination == held)
            return;
    if (m_grabber)
        m_grabber->ungrab(held);
}

void GlobalShortcuts::regrab(ShortcutName name) {
    release(name);
    const auto wanted = combination(name);
    if (!wanted) {
        setState(name, State::unset);
        return;
    }
    if (!m_handlers.count(name)) {
        setState(name, State::idle);
        return;
    }
    const bool perName = m_grabber && m_grabber->bindsPerName();
    for (const auto& [other, combination] : m_grabbed) {
        if (!perName && combination == *wanted) {
            m_grabbed[name] = *wanted;
            setState(name, State::active);
            return;
        }
    }
    const auto result = !m_grabber ? KeyGrabber::Result::unsupported
                        : perName  ? m_grabber->bind(name, *wanted)
                                   : m_grabber->grab(*wanted);
    if (result == KeyGrabber::Result::grabbed) {
        m_grabbed[name] = *wanted;
        setState(name, State::active);
        return;
    }
    const QString keys = wanted->storageText();
    if (result == KeyGrabber::Result::heldElsewhere)
        qCWarning(lcShortcuts, "Shortcut %s (%s) is held by another program; it is not set",
                  qUtf8Printable(rawValue(name)), qUtf8Printable(keys));
    else
        qCWarning(lcShortcuts, "Shortcut %s (%s) cannot be registered on this desktop",
                  qUtf8Printable(rawValue(name)), qUtf8Printable(keys));
    setState(name, State::unavailable);
}

void GlobalShortcuts::setState(ShortcutName name, State state) {
    const auto it = m_states.find(name);
    if (it != m_states.end() && it->second == state)
        return;
    m_states[name] = state;
    Q_EMIT stateChanged(name);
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
    if (!m_grabbed.count(name))
        return;
    if (const auto it = m_handlers.find(name); it != m_handlers.end()) {
        const std::function<void()> handler = it->second;
        handler();
    }
}

} // namespace corvane
