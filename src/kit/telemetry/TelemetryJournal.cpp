/*
 * Keeps the most recent telemetry records in memory and mirrors them to a JSON file. The
 * constructor reads the file once; after that memory is the reference, and each append() rewrites
 * the whole file from it.
 */
#include "kit/telemetry/TelemetryJournal.h"

#include "kit/app/AtomicFile.h"
#include "kit/app/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace corvane {

TelemetryJournal::TelemetryJournal(const QString& path) : m_path(path) {
    // Runs without the lock, since no other thread can hold the object during construction.
    load();
}

QList<TelemetryRecord> TelemetryJournal::entries() const {
    QMutexLocker locker(&m_lock);
    // Returned by value, so later appends do not alter the caller's list.
    return m_records;
}

bool TelemetryJournal::hasGap() const {
    QMutexLocker locker(&m_lock);
    return m_hasGap;
}

void TelemetryJournal::append(const TelemetryRecord& record) {
    QMutexLocker locker(&m_lock);
    m_records.prepend(record);
    // The newest is at the front, so shrinking from 101 to 100 drops the oldest.
    if (m_records.size() > limit)
        m_records.resize(limit);
    save();
}

void TelemetryJournal::load() {
    // A missing file is a normal first start and sets no gap.
    if (m_path.isEmpty() || !QFileInfo::exists(m_path))
        return;

    // Leaves the file itself alone; the next append() overwrites it, with the gap flag set.
    const auto unreadable = [this](const QString& why) {
        qCCritical(lcApp, "Telemetry journal unreadable, started again with a gap: %s", qUtf8Printable(why));
        m_hasGap = true;
        m_records.clear();
    };

    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return unreadable(error.errorString());
    const QJsonObject root = document.object();
    const QJsonValue gap = root.value(QStringLiteral("hasGap"));
    const QJsonValue records = root.value(QStringLiteral("records"));
    if (!document.isObject() || !gap.isBool() || !records.isArray())
        return unreadable(QStringLiteral("not a journal object"));
    // Filled aside and assigned only once every record has parsed: a single malformed one discards
    // them all.
    QList<TelemetryRecord> loaded;
    for (const QJsonValue& item : records.toArray()) {
        auto record = TelemetryRecord::fromJson(item);
        if (!record)
            return unreadable(QStringLiteral("malformed record"));
        loaded.append(*record);
    }
    // Nothing is trimmed on load: the next append does it.
    m_hasGap = gap.toBool();
    m_records = loaded;
}

void TelemetryJournal::save() const {
    if (m_path.isEmpty())
        return;
    QJsonArray records;
    for (const TelemetryRecord& record : m_records)
        records.append(record.toJson());
    const QJsonObject root{{QStringLiteral("hasGap"), m_hasGap}, {QStringLiteral("records"), records}};

    // A failed write is only logged. The record stays in memory, and the next append() tries the
    // full list again.
    if (const auto failure = writeFileAtomically(m_path, QJsonDocument(root).toJson(QJsonDocument::Compact)))
        qCCritical(lcApp, "Telemetry journal not saved: %s", qUtf8Printable(*failure));
}

} // namespace corvane
