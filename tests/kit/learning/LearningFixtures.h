/*
 * Builds complete learning records with French sample text, so that a test passes just the dates
 * and values it is about. Times go in as text, either with their own offset or as Paris wall-clock
 * time, and come out in UTC, ready to hand to the record builders. Records get a fresh id on each
 * call, so two built alike are still two different records.
 */
#pragma once

#include "kit/learning/Calendar.h"
#include "kit/learning/CompletionRecord.h"
#include "kit/learning/MistakeRecord.h"
#include "kit/learning/ReviewCard.h"
#include "kit/learning/ReviewLog.h"

#include <QTimeZone>

namespace corvane::test {

// Small builders of learning records for the tests: only what a test sets differs from the defaults.

inline QDateTime utc(const char* iso) {
    // The text must end in Z or an offset: without one, Qt reads it in the machine's local zone
    // and the result would vary between machines.
    QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
    return t.toUTC();
}

// A wall-clock time in Paris, whose zone changes to summer time on 2024-03-31 and back on 2024-10-27.
inline QDateTime paris(const char* localIso) {
    QDateTime t = QDateTime::fromString(QString::fromLatin1(localIso), Qt::ISODate);
    // Setting the zone keeps the clock reading and changes the instant, so "2024-04-01T10:00:00"
    // becomes 08:00 UTC in summer time.
    t.setTimeZone(QTimeZone("Europe/Paris"));
    return t.toUTC();
}

inline Calendar parisCalendar() { return Calendar(QTimeZone("Europe/Paris")); }

inline CompletionRecord completion(const QDateTime& date, WritingMode mode = WritingMode::correct, qint64 xp = 10) {
    CompletionRecord c;
    c.id = QUuid::createUuid();
    c.date = date;
    c.mode = mode;
    c.language = Language::french;
    // A target language goes with translations and a score with corrections; a rephrasing gets
    // neither.
    if (mode == WritingMode::translate)
        c.targetLanguage = Language::english;
    c.input = QStringLiteral("Je suis allé");
    c.output = QStringLiteral("Je suis allée");
    if (mode == WritingMode::correct)
        c.scoreBefore = 80;
    c.xp = xp;
    c.summaryFrom = QStringLiteral("allé");
    c.summaryTo = QStringLiteral("allée");
    return c;
}

// The default completion id is made anew on each call, so mistakes that should belong to one use
// need the same id passed in.
inline MistakeRecord mistake(const QDateTime& date, MistakeCategory category = MistakeCategory::agreement,
                             Language language = Language::french, QUuid completionID = QUuid::createUuid()) {
    return MistakeRecord{QUuid::createUuid(), completionID,        date, language, category, QStringLiteral("allé"),
                         QStringLiteral("allée"), QStringLiteral("Accord"), QStringLiteral("Le participe s'accorde.")};
}

inline ReviewCard card(const QDateTime& createdAt, const QString& answer = QStringLiteral("allée"), qint64 box = 1) {
    ReviewCard c;
    c.id = QUuid::createUuid();
    c.createdAt = createdAt;
    c.sourceDate = createdAt;
    c.language = Language::french;
    c.sentence = QStringLiteral("Elle est ") + answer + QStringLiteral(" au marché.");
    c.answer = answer;
    c.options = {answer, QStringLiteral("allé")};
    c.explanation = QStringLiteral("Accord du participe");
    c.rationales = {{QStringLiteral("allé"), QStringLiteral("Le participe s'accorde avec le sujet.")}};
    c.box = box;
    c.dueDate = createdAt.addDays(1);
    return c;
}

inline ReviewLog reviewLog(const QDateTime& date, bool isCorrect = true, QUuid cardID = QUuid::createUuid()) {
    // A right answer earns 5 and a wrong one 0, the same amounts the recorder's own answers give.
    return ReviewLog{QUuid::createUuid(), cardID, date, isCorrect, isCorrect ? 5 : 0};
}

} // namespace corvane::test
