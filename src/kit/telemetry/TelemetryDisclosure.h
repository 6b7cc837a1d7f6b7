#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

// What each consent lets leave the machine, said in one place for the onboarding and the settings. Each
// fact pairs the words shown with the wire properties they stand for, so that a test can hold the words
// against what the analytics client really sends. Pure data: safe on any thread.
namespace TelemetryDisclosure {

struct Fact {
    QString words;
    QStringList properties;
};

// What every event carries besides its own facts.
const QList<Fact>& everyEvent();
// A crash report's own facts.
const QList<Fact>& crashReport();
// The product events' own facts.
const QList<Fact>& usageStatistics();
// Properties that tell the service how to treat an event (no profile, no location lookup, which
// program sent it), nothing about the person or the machine.
const QStringList& instructions();

// The texts of the two consents: the onboarding's question details and the settings' row hints.
QString crashReportDetail();
QString crashReportHint();
QString usageStatisticsDetail();
QString usageStatisticsHint();

} // namespace TelemetryDisclosure

} // namespace corvane
