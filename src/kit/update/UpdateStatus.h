#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace corvane {

// The update state the popover and the settings window show. Only the update driver changes it.
// GUI thread; `changed` fires only when the state really changes.
class UpdateStatus : public QObject {
    Q_OBJECT

public:
    struct State {
        enum class Kind { unavailable, idle, reminder };
        Kind kind = Kind::unavailable;
        QString version; // the announced version, for reminder only

        static State unavailable() { return {Kind::unavailable, {}}; }
        static State idle() { return {Kind::idle, {}}; }
        static State reminder(const QString& version) { return {Kind::reminder, version}; }
        bool operator==(const State&) const = default;
    };

    explicit UpdateStatus(State state = State::unavailable(), QObject* parent = nullptr)
        : QObject(parent), m_state(std::move(state)) {}

    const State& state() const { return m_state; }
    // The announced version while a reminder is shown.
    std::optional<QString> pendingVersion() const {
        return m_state.kind == State::Kind::reminder ? std::optional<QString>(m_state.version) : std::nullopt;
    }

    void setState(const State& state) {
        if (state == m_state)
            return;
        m_state = state;
        Q_EMIT changed();
    }
    void close() { setState(State::unavailable()); }

Q_SIGNALS:
    void changed();

private:
    State m_state;
};

} // namespace corvane
