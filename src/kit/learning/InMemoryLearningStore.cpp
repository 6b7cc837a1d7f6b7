/*
 * Keeps completions, mistakes, cards and review logs in four lists and answers each call directly
 * from them. Reads share one helper that filters by date and sorts a copy, so the lists themselves
 * stay in storage order. Cards arriving as new pass through one key check, while an updated card
 * is matched by id instead. Each operation takes the same mutex first and holds it until it
 * returns.
 */
#include "kit/learning/InMemoryLearningStore.h"

#include <QMutexLocker>
#include <QSet>
#include <algorithm>

namespace corvane {

namespace {

// The window includes its start and excludes its end, so a record dated exactly at a boundary
// falls in only one of two adjoining windows. A missing bound leaves that side open.
bool inWindow(const QDateTime& date, const std::optional<QDateTime>& from,
              const std::optional<QDateTime>& to) {
    return (!from || date >= *from) && (!to || date < *to);
}

// Newest first; a stable sort keeps storage order among equal dates.
template <typename Record, typename DateOf>
QList<Record> window(const QList<Record>& rows, const std::optional<QDateTime>& from,
                     const std::optional<QDateTime>& to, DateOf dateOf) {
    QList<Record> kept;
    for (const Record& row : rows)
        if (inWindow(dateOf(row), from, to))
            kept.append(row);
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const Record& a, const Record& b) { return dateOf(a) > dateOf(b); });
    return kept;
}

} // namespace

QCoro::Task<void> InMemoryLearningStore::save(CompletionRecord completion, QList<MistakeRecord> mistakes,
                                              QList<ReviewCard> cards) {
    // Nothing below may co_await while this lock is held: the coroutine could resume on another
    // thread, and a QMutex must be unlocked by the thread that locked it.
    QMutexLocker lock(&m_mutex);
    m_completions.append(std::move(completion));
    m_mistakes.append(std::move(mistakes));
    addIfNew(std::move(cards));
    co_return;
}

QCoro::Task<void> InMemoryLearningStore::append(QList<MistakeRecord> mistakes, QList<ReviewCard> cards) {
    QMutexLocker lock(&m_mutex);
    m_mistakes.append(std::move(mistakes));
    addIfNew(std::move(cards));
    co_return;
}

QCoro::Task<QList<CompletionRecord>> InMemoryLearningStore::completions(std::optional<QDateTime> from,
                                                                        std::optional<QDateTime> to) {
    QMutexLocker lock(&m_mutex);
    co_return window(m_completions, from, to, [](const CompletionRecord& r) { return r.date; });
}

QCoro::Task<QList<MistakeRecord>> InMemoryLearningStore::mistakes(std::optional<QDateTime> from,
                                                                  std::optional<QDateTime> to) {
    QMutexLocker lock(&m_mutex);
    co_return window(m_mistakes, from, to, [](const MistakeRecord& r) { return r.date; });
}

QCoro::Task<QList<ReviewLog>> InMemoryLearningStore::reviewLogs(std::optional<QDateTime> from,
                                                                std::optional<QDateTime> to) {
    QMutexLocker lock(&m_mutex);
    co_return window(m_logs, from, to, [](const ReviewLog& r) { return r.date; });
}

QCoro::Task<QList<ReviewCard>> InMemoryLearningStore::cards() {
    QMutexLocker lock(&m_mutex);
    // Without bounds every card is kept, so this only sorts a copy, newest creation first.
    co_return window(m_cards, std::nullopt, std::nullopt, [](const ReviewCard& c) { return c.createdAt; });
}

QCoro::Task<QList<ReviewCard>> InMemoryLearningStore::addNewCards(QList<ReviewCard> cards) {
    QMutexLocker lock(&m_mutex);
    co_return addIfNew(std::move(cards));
}

// Keys join the set as cards are accepted, so repeats inside the batch are dropped too. With A
// stored, a batch keyed A, B, B stores and returns just the first B.
QList<ReviewCard> InMemoryLearningStore::addIfNew(QList<ReviewCard> cards) {
    QSet<QString> keys;
    for (const ReviewCard& stored : std::as_const(m_cards))
        keys.insert(stored.key());
    QList<ReviewCard> added;
    for (ReviewCard& card : cards) {
        const QString key = card.key();
        if (keys.contains(key))
            continue;
        keys.insert(key);
        // The copy into the store must come before the move below, which empties the card.
        m_cards.append(card);
        added.append(std::move(card));
    }
    return added;
}

QCoro::Task<void> InMemoryLearningStore::save(ReviewCard card, std::optional<ReviewLog> log) {
    QMutexLocker lock(&m_mutex);
    // The match is by id, not key, so a reviewed card replaces its earlier state. An unknown id is
    // appended without a key check.
    const auto stored =
        std::find_if(m_cards.begin(), m_cards.end(), [&](const ReviewCard& c) { return c.id == card.id; });
    if (stored != m_cards.end())
        *stored = std::move(card);
    else
        m_cards.append(std::move(card));
    if (log)
        m_logs.append(std::move(*log));
    co_return;
}

QCoro::Task<void> InMemoryLearningStore::redactHistory(std::optional<QDateTime> before) {
    QMutexLocker lock(&m_mutex);
    // With no limit everything counts as old; otherwise a record dated exactly at the limit is
    // kept.
    const auto isOld = [&](const QDateTime& date) { return !before || date < *before; };
    for (CompletionRecord& completion : m_completions)
        if (isOld(completion.date))
            completion = completion.redacted();
    // Mistakes and cards are removed outright, whereas completions above are only blanked. Review
    // logs are left as they are.
    m_mistakes.removeIf([&](const MistakeRecord& m) { return isOld(m.date); });
    m_cards.removeIf([&](const ReviewCard& c) { return isOld(c.createdAt); });
    co_return;
}

} // namespace corvane
