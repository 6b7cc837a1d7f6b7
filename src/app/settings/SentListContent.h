#pragma once

#include "kit/telemetry/TelemetryRecord.h"

#include <QList>
#include <QString>
#include <optional>

namespace corvane {

// What the unfolded "Ce qui a été envoyé" list shows, from the journal's records (newest first) and
// its gap flag. Display-free.
struct SentListContent {
    static constexpr int shownLimit = 12;

    struct Row {
        QString title;
        QString date;
        std::optional<QString> details; // the details joined by " · "; none without details
        bool operator==(const Row&) const = default;
    };

    std::optional<QString> statusLine; // the gap line, or "nothing was sent", or none
    QList<Row> rows;                   // at most shownLimit, newest first
    std::optional<QString> olderLine;  // "Et N envois plus anciens." past the limit
    QString closingLine;               // what every event carries besides its own details

    static SentListContent make(const QList<TelemetryRecord>& records, bool hasGap);
    // Abbreviated date and short time in French, in the local time zone.
    static QString dateText(const QDateTime& date);
};

} // namespace corvane
