/*
 * Turns telemetry records into finished French strings for a list, with no widget involved. One
 * pass in make() picks the status line, formats the first records as rows through dateText() and
 * counts the rest. Records must come newest first, since the cut keeps the head of the list.
 */
#include "settings/SentListContent.h"

#include <QLocale>

namespace corvane {

SentListContent SentListContent::make(const QList<TelemetryRecord>& records, bool hasGap) {
    SentListContent content;
    // The gap wins over the empty case: with lost entries, an empty list doesn't prove that
    // nothing was sent.
    if (hasGap)
        content.statusLine = QStringLiteral(
            "Des envois plus anciens ne sont plus listés : leur journal n'a pas pu être relu.");
    else if (records.isEmpty())
        content.statusLine = QStringLiteral("Rien n'a été envoyé depuis cet ordinateur.");

    for (const TelemetryRecord& record : records.mid(0, shownLimit)) {
        Row row{record.title(), dateText(record.date), std::nullopt};
        if (!record.details.isEmpty())
            row.details = record.details.join(QStringLiteral(" \u00B7 "));
        content.rows.append(std::move(row));
    }
    // 15 records give 12 rows and "Et 3 envois plus anciens."; exactly 12 give no such line.
    if (records.size() > shownLimit)
        content.olderLine = QStringLiteral("Et %1 envois plus anciens.").arg(records.size() - shownLimit);
    // What the analytics client adds to every event: its name and version, and the system's name.
    content.closingLine = QStringLiteral("Chaque envoi porte aussi la version de Corvane et le nom du "
                                         "système (Linux). Jamais ton texte. Hors ligne, un envoi attend le "
                                         "retour du réseau.");
    return content;
}

QString SentListContent::dateText(const QDateTime& date) {
    static const QLocale french(QLocale::French, QLocale::France);
    const QDateTime local = date.toLocalTime();
    return french.toString(local.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(" à ") +
           french.toString(local.time(), QStringLiteral("HH:mm"));
}

} // namespace corvane
