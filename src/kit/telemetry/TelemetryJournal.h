#pragma once

#include "kit/telemetry/TelemetryRecord.h"

#include <QList>
#include <QMutex>
#include <QString>

namespace corvane {

// The local record of what left the machine, newest first, kept in a JSON file:
// {"hasGap": bool, "records": [...]}. The gap flag says older records were lost because an earlier
// file could not be read; it is never cleared.
//
// Thread-safe: one mutex guards the records and the flag and is held across each file write, so an
// append never interleaves with another append or a read. The analytics client appends from its own
// thread; the settings window reads on the GUI thread.
class TelemetryJournal {
public:
    static constexpr int limit = 100;

    // Loads the file at once, on the calling thread. An empty path keeps the journal in memory only.
    explicit TelemetryJournal(const QString& path = {});

    QList<TelemetryRecord> entries() const;
    bool hasGap() const;
    // Puts the record first, keeps the newest `limit`, and rewrites the file atomically.
    void append(const TelemetryRecord& record);

private:
    void load();
    void save() const; // with m_lock held

    const QString m_path;
    mutable QMutex m_lock;
    bool m_hasGap = false;
    QList<TelemetryRecord> m_records;
};

} // namespace corvane
