#pragma once

// A heavy year of learning history for benchmarks, saved through the stores' own API: 10,000 uses (a
// use or two a day, every fifth a translation), two mistakes each, a card for every fifth use and
// 10,000 review answers in between, all ending at `now`.

#include "kit/learning/LearningStore.h"
#include "kit/models/RawEnum.h"
#include "support/RunTask.h"

#include <QList>

namespace corvane::testing {

// Every store gets the same records, in the same order.
inline void fillHeavyYear(const QList<LearningStore*>& stores, const QDateTime& now) {
    const auto categories = allCases<MistakeCategory>();
    QList<ReviewCard> cards;
    for (int i = 0; i < 10000; ++i) {
        const QDateTime date = now.addSecs(-qint64(i) * 3153); // about 365 days in all
        CompletionRecord c;
        c.id = QUuid::createUuid();
        c.date = date;
        c.mode = i % 5 == 3 ? WritingMode::translate : WritingMode::correct;
        c.language = Language::french;
        if (c.mode == WritingMode::translate)
            c.targetLanguage = Language::english;
        else
            c.scoreBefore = 60 + i % 40;
        c.input = QStringLiteral("Hier, elle est allé au marché avec ses amies pour acheter des légumes.");
        c.output = QStringLiteral("Hier, elle est allée au marché avec ses amies pour acheter des légumes.");
        c.mistakeCount = 2;
        c.xp = 15;
        c.summaryFrom = QStringLiteral("allé");
        c.summaryTo = QStringLiteral("allée");
        QList<MistakeRecord> mistakes;
        for (int k = 0; k < 2; ++k)
            mistakes.append({QUuid::createUuid(), c.id, date, Language::french,
                             categories[(i + k) % categories.size()], QStringLiteral("allé"),
                             QStringLiteral("allée"), QStringLiteral("Accord"),
                             QStringLiteral("Le participe s'accorde avec le sujet.")});
        QList<ReviewCard> made;
        if (i % 5 == 0) {
            ReviewCard card;
            card.id = QUuid::createUuid();
            card.createdAt = card.sourceDate = date;
            card.language = Language::french;
            card.sentence =
                QStringLiteral("Elle est allée au marché numéro ") + QString::number(i) + QLatin1Char('.');
            card.answer = QStringLiteral("allée");
            card.options = {QStringLiteral("allé"), QStringLiteral("allée"), QStringLiteral("allés")};
            card.explanation = QStringLiteral("Accord du participe");
            card.rationales = {{QStringLiteral("allé"), QStringLiteral("Le participe s'accorde.")}};
            card.box = 1 + i % 6;
            card.dueDate = date.addDays(1 + i % 30);
            made.append(card);
            cards.append(card);
        }
        for (LearningStore* store : stores)
            runTask(store->save(c, mistakes, made));
    }
    for (int i = 0; i < 10000; ++i) {
        const ReviewCard& card = cards[i % cards.size()];
        const ReviewLog log{QUuid::createUuid(), card.id, now.addSecs(-qint64(i) * 3150 - 60), i % 3 != 0,
                            i % 3 != 0 ? 5 : 0};
        for (LearningStore* store : stores)
            runTask(store->save(card, log));
    }
}

} // namespace corvane::testing
