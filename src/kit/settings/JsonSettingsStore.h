#pragma once

#include "kit/settings/SettingsStore.h"

#include <QJsonObject>
#include <QMutex>

namespace corvane {

// The live store: a JSON object in one file, rewritten atomically on every write. Truth values,
// numbers and texts are JSON values of their own kind; bytes are {"base64": "..."}.
// A file that cannot be parsed is kept aside as "<file>.corrupt-<time>" and logged, never overwritten.
class JsonSettingsStore final : public SettingsStore {
public:
    explicit JsonSettingsStore(QString filePath);

    // "settings.json" under the XDG config home's "Corvane" folder.
    static QString defaultFilePath();

    std::optional<QString> string(const QString& key) const override;
    std::optional<qint64> integer(const QString& key) const override;
    std::optional<bool> boolean(const QString& key) const override;
    std::optional<double> number(const QString& key) const override;
    std::optional<QByteArray> data(const QString& key) const override;

    using SettingsStore::set;
    void set(const QString& key, const QString& value) override;
    void set(const QString& key, qint64 value) override;
    void set(const QString& key, bool value) override;
    void set(const QString& key, double value) override;
    void set(const QString& key, const QByteArray& value) override;
    void remove(const QString& key) override;

    QString filePath() const { return m_filePath; }

    // The whole content as stored, read from a file without keeping a store over it.
    static QJsonObject readFile(const QString& filePath, bool* unreadable = nullptr);

private:
    void write(const QString& key, const QJsonValue& value);
    void saveLocked();
    QJsonValue valueLocked(const QString& key) const;

    const QString m_filePath;
    mutable QMutex m_mutex;
    QJsonObject m_values; // guarded by m_mutex; mirrors the file
};

} // namespace corvane
