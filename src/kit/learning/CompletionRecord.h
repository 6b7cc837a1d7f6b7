#pragma once

#include "kit/models/Language.h"
#include "kit/models/WritingMode.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUuid>

namespace corvane {

// One recorded use: a correction, translation or rephrasing the user took. The four texts are blanked
// when old history is redacted; every other field is fixed for the record's life.
struct CompletionRecord {
    QUuid id;
    QDateTime date;
    WritingMode mode = WritingMode::correct;
    Language language = Language::english;
    std::optional<Language> targetLanguage; // translations only
    QString input;
    QString output;
    std::optional<qint64> scoreBefore; // corrections only, 0 to 100
    qint64 mistakeCount = 0;
    qint64 xp = 0;
    bool challenge = false;
    QString summaryFrom;
    QString summaryTo;

    bool operator==(const CompletionRecord&) const = default;

    // The same record with input, output and both summary texts emptied.
    CompletionRecord redacted() const;

    QJsonObject toJson() const;
    // Every required key with a value of the right type, else no record.
    static std::optional<CompletionRecord> fromJson(const QJsonObject& object);
};

} // namespace corvane
