/*
 * Holds settings in memory as typed variants, gone when the object is. The getters and setters go
 * through two private helpers, read and write, each of which takes the mutex for its single lookup
 * or insert. Nothing is converted between kinds, so a number saved as an integer is absent when
 * asked for as a double.
 */
#pragma once

#include "kit/settings/SettingsStore.h"

#include <QHash>
#include <QMutex>

#include <variant>

namespace corvane {

// A throw-away store: a value is read back only in exactly the kind it was written in.
class InMemorySettingsStore final : public SettingsStore {
public:
    std::optional<QString> string(const QString& key) const override { return read<QString>(key); }
    std::optional<qint64> integer(const QString& key) const override { return read<qint64>(key); }
    std::optional<bool> boolean(const QString& key) const override { return read<bool>(key); }
    std::optional<double> number(const QString& key) const override { return read<double>(key); }
    std::optional<QByteArray> data(const QString& key) const override { return read<QByteArray>(key); }

    using SettingsStore::set;
    // The parameter type of each overload picks the variant alternative, and read later asks for
    // exactly that alternative.
    void set(const QString& key, const QString& value) override { write(key, value); }
    void set(const QString& key, qint64 value) override { write(key, value); }
    void set(const QString& key, bool value) override { write(key, value); }
    void set(const QString& key, double value) override { write(key, value); }
    void set(const QString& key, const QByteArray& value) override { write(key, value); }
    void remove(const QString& key) override {
        QMutexLocker lock(&m_mutex);
        m_values.remove(key);
    }

    bool isEmpty() const {
        QMutexLocker lock(&m_mutex);
        return m_values.isEmpty();
    }

private:
    using Value = std::variant<QString, qint64, bool, double, QByteArray>;

    // After set(key, qint64(1)), boolean(key) finds the entry but not a bool in it, so it answers
    // absent rather than true.
    template <typename T> std::optional<T> read(const QString& key) const {
        QMutexLocker lock(&m_mutex);
        const auto it = m_values.constFind(key);
        if (it == m_values.cend() || !std::holds_alternative<T>(*it))
            return std::nullopt;
        // The result is copied out before the lock is released.
        return std::get<T>(*it);
    }
    // An insert replaces the earlier value whatever its kind, so a key has one kind at a time.
    void write(const QString& key, Value value) {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, std::move(value));
    }

    // Mutable because the const getters lock it too. It is not recursive: code holding it must not
    // call another locking method.
    mutable QMutex m_mutex;
    QHash<QString, Value> m_values; // guarded by m_mutex
};

} // namespace corvane
