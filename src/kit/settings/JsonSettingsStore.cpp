/*
 * Keeps the settings as one JSON object in memory, loaded once by the constructor and written out
 * whole after each change. The public setters turn their value into JSON and pass it to write,
 * which updates the object and saves it under one lock. The getters lock, fetch the raw value and
 * convert it only where nothing is lost, otherwise answering absent. Methods ending in Locked
 * expect the caller to hold m_mutex already.
 */
#include "kit/settings/JsonSettingsStore.h"

#include "kit/app/AtomicFile.h"
#include "kit/app/Log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cmath>

namespace corvane {

namespace {
// Part of the file format: under another name, bytes already saved would no longer be recognised.
const QString dataKey = QStringLiteral("base64");

// Exactly one member, and it must be a text. An object with a second key beside it is not taken
// for bytes.
bool isData(const QJsonValue& value) {
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    return object.size() == 1 && object.value(dataKey).isString();
}
} // namespace

// The generic config location has no application folder of its own, so the folder is added here.
QString JsonSettingsStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Corvane/settings.json");
}

// A missing file is simply an empty result, with the flag left false. A file that cannot be
// opened, does not parse or has something other than an object at its root also gives an empty
// object, but sets the flag, so the caller can tell the two apart.
QJsonObject JsonSettingsStore::readFile(const QString& filePath, bool* unreadable) {
    if (unreadable)
        *unreadable = false;
    QFile file(filePath);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (unreadable)
            *unreadable = true;
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        if (unreadable)
            *unreadable = true;
        return {};
    }
    return document.object();
}

JsonSettingsStore::JsonSettingsStore(QString filePath) : m_filePath(std::move(filePath)) {
    bool unreadable = false;
    m_values = readFile(m_filePath, &unreadable);
    if (unreadable) {
        // Moved away before any setter can run, because a save replaces whatever stands at
        // m_filePath. The UTC time in the name keeps copies from different moments apart.
        const QString aside =
            m_filePath + QStringLiteral(".corrupt-") +
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
        if (QFile::rename(m_filePath, aside))
            qCWarning(lcApp, "Settings file unreadable, kept aside as %s", qPrintable(aside));
        else
            qCCritical(lcApp, "Settings file unreadable and could not be kept aside: %s", qPrintable(m_filePath));
    }
}

// The caller holds m_mutex. A missing key gives an undefined value, which passes none of the type
// tests in the getters and so ends as absent.
QJsonValue JsonSettingsStore::valueLocked(const QString& key) const { return m_values.value(key); }

std::optional<QString> JsonSettingsStore::string(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers below the bound print without exponent or fraction, so 3.0 reads as "3".
        // The rest use 17 significant digits, enough to get the same double back: 0.1 reads as
        // "0.10000000000000001".
        return std::trunc(d) == d && std::abs(d) < 9.0e15 ? QString::number(static_cast<qint64>(d))
                                                           : QString::number(d, 'g', 17);
    }
    return std::nullopt;
}

std::optional<qint64> JsonSettingsStore::integer(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (!value.isDouble())
        return std::nullopt;
    // The bound used below, 9.0e15, lies under 2^53, up to which a double represents every whole
    // number exactly.
    const double d = value.toDouble();
    // Exact conversions only: 3.0 is 3, 3.5 is no integer.
    if (!std::isfinite(d) || std::trunc(d) != d || std::abs(d) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<bool> JsonSettingsStore::boolean(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (value.isBool())
        return value.toBool();
    // Only 0 and 1 count as truth values; a stored 2 is absent, not true.
    if (value.isDouble() && (value.toDouble() == 0 || value.toDouble() == 1))
        return value.toDouble() == 1;
    return std::nullopt;
}

std::optional<double> JsonSettingsStore::number(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<QByteArray> JsonSettingsStore::data(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    const QJsonValue value = valueLocked(key);
    if (!isData(value))
        return std::nullopt;
    // Strict decoding makes a damaged text absent as a whole instead of returning the bytes that
    // happened to decode.
    const auto decoded = QByteArray::fromBase64Encoding(value.toObject().value(dataKey).toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

void JsonSettingsStore::set(const QString& key, const QString& value) { write(key, value); }
void JsonSettingsStore::set(const QString& key, qint64 value) { write(key, static_cast<double>(value)); }
void JsonSettingsStore::set(const QString& key, bool value) { write(key, value); }
void JsonSettingsStore::set(const QString& key, double value) {
    // JSON has no infinities or NaN: such a value is not stored rather than corrupting the file.
    if (!std::isfinite(value)) {
        qCWarning(lcApp, "Setting %s not saved: not a finite number", qPrintable(key));
        // An earlier value under this key stays as it was, in memory and in the file.
        return;
    }
    write(key, value);
}
void JsonSettingsStore::set(const QString& key, const QByteArray& value) {
    write(key, QJsonObject{{dataKey, QString::fromLatin1(value.toBase64())}});
}

void JsonSettingsStore::remove(const QString& key) {
    QMutexLocker lock(&m_mutex);
    // An absent key changes nothing, so the file is not rewritten.
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    saveLocked();
}

// The save happens under the same lock as the insert, so concurrent writers reach the file in the
// order in which they changed m_values.
void JsonSettingsStore::write(const QString& key, const QJsonValue& value) {
    QMutexLocker lock(&m_mutex);
    m_values.insert(key, value);
    saveLocked();
}

// The caller holds m_mutex. A failure is logged and not reported to the setter's caller; m_values
// keeps the new value, and the next successful save includes it, since the whole object is written
// each time.
void JsonSettingsStore::saveLocked() {
    if (const auto failure = writeFileAtomically(m_filePath, QJsonDocument(m_values).toJson(QJsonDocument::Indented)))
        qCCritical(lcApp, "Settings not saved: %s", qPrintable(*failure));
}

} // namespace corvane
