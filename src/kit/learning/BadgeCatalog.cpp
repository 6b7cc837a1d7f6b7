/*
 * Holds the fixed table of badges and turns it into a shared list on first use. The table order is
 * the display order, and BadgeEvaluator relies on it for earned badges and for ties.
 */
#include "kit/learning/BadgeCatalog.h"

namespace corvane::BadgeCatalog {

const QList<Badge>& all() {
    // Initialised once even when several threads make the first call; later calls return the same
    // list, so references to it stay valid.
    static const QList<Badge> badges = [] {
        struct Entry {
            BadgeFamily family;
            qint64 target;
            const char16_t* title;
        };
        using F = BadgeFamily;
        // Targets rise within each family, which keeps a family's badges in the order they are
        // reached.
        const Entry entries[] = {
            {F::streak, 3, u"Trois jours d'affilée"},
            {F::streak, 7, u"Première semaine"},
            {F::streak, 30, u"Série de 30"},
            {F::streak, 100, u"Série de 100"},
            {F::corrections, 1, u"Premier pas"},
            {F::corrections, 50, u"50 corrections"},
            {F::corrections, 250, u"250 corrections"},
            {F::corrections, 1000, u"1 000 corrections"},
            {F::flawless, 10, u"10 sans faute"},
            {F::flawless, 50, u"50 sans faute"},
            {F::flawless, 200, u"200 sans faute"},
            {F::translations, 10, u"10 traductions"},
            {F::translations, 100, u"100 traductions"},
            {F::translations, 500, u"500 traductions"},
            {F::rephrases, 10, u"10 reformulations"},
            {F::rephrases, 100, u"100 reformulations"},
            {F::reviews, 10, u"10 cartes révisées"},
            {F::reviews, 100, u"100 cartes révisées"},
            {F::reviews, 500, u"500 cartes révisées"},
            {F::level, 5, u"Niveau 5"},
            {F::level, 10, u"Niveau 10"},
            {F::level, 20, u"Niveau 20"},
            {F::challenge, 10, u"10 défis réussis"},
            {F::languages, 3, u"Trois langues"},
        };
        QList<Badge> list;
        // The id is derived, not written by hand: the streak family with target 3 gives
        // "streak-3". Changing a target therefore changes the id, and a family must not repeat a
        // target.
        for (const Entry& e : entries)
            list.append({rawValue(e.family) + QLatin1Char('-') + QString::number(e.target), QString::fromUtf16(e.title),
                         e.family, e.target});
        return list;
    }();
    return badges;
}

} // namespace corvane::BadgeCatalog
