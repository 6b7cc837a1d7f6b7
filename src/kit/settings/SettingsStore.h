#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane {

// A key-value store of settings. Reads answer absent for a missing key and for a value that cannot
// be given in the requested kind without approximation: never a substituted zero, false or empty.
// Implementations are safe to use from any thread.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual std::optional<QString> string(const QString& key) const = 0;
    virtual std::optional<qint64> integer(const QString& key) const = 0;
    virtual std::optional<bool> boolean(const QString& key) const = 0;
    virtual std::optional<double> number(const QString& key) const = 0;
    virtual std::optional<QByteArray> data(const QString& key) const = 0;

    virtual void set(const QString& key, const QString& value) = 0;
    virtual void set(const QString& key, qint64 value) = 0;
    virtual void set(const QString& key, bool value) = 0;
    virtual void set(const QString& key, double value) = 0;
    virtual void set(const QString& key, const QByteArray& value) = 0;
    virtual void remove(const QString& key) = 0;

    // Keep string literals and ints from picking the bool overload.
    void set(const QString& key, const char* value) { set(key, QString::fromUtf8(value)); }
    void set(const QString& key, int value) { set(key, static_cast<qint64>(value)); }
};

} // namespace corvane
