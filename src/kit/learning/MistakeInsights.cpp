/*
 * Ranks the mistake categories of the last 30 days and compares each with the 30 days before.
 * recurring() sorts the records into buckets by category and orders the categories by recent
 * count; for each one it keeps, trend() supplies the change and example() a short text made from
 * the recent mistakes. The label and the two predicates only read the resulting variant.
 */
#include "kit/learning/MistakeInsights.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

namespace corvane {

QString label(const MistakeInsight::Trend& trend) {
    if (const auto* down = std::get_if<MistakeInsight::Down>(&trend))
        return QStringLiteral("\u2212") + QString::number(down->percent) + QStringLiteral(" %");
    if (const auto* up = std::get_if<MistakeInsight::Up>(&trend))
        return QStringLiteral("+") + QString::number(up->percent) + QStringLiteral(" %");
    if (std::holds_alternative<MistakeInsight::Stable>(trend))
        return QStringLiteral("stable");
    return QStringLiteral("nouveau");
}

bool isImprovement(const MistakeInsight::Trend& trend) { return std::holds_alternative<MistakeInsight::Down>(trend); }
bool isRegression(const MistakeInsight::Trend& trend) { return std::holds_alternative<MistakeInsight::Up>(trend); }

namespace MistakeInsights {

namespace {

QString example(QList<MistakeRecord> mistakes) {
    // Newest first, so of pairs that differ only in case the latest spelling is shown. The
    // pointers collected below point into this list, which must not change after the sort.
    std::stable_sort(mistakes.begin(), mistakes.end(),
                     [](const MistakeRecord& a, const MistakeRecord& b) { return a.date > b.date; });
    QList<const MistakeRecord*> distinct;
    QSet<QString> keys;
    for (const MistakeRecord& m : mistakes) {
        if (m.wrong.isEmpty() && m.right.isEmpty())
            continue;
        const QString key = m.wrong.toLower() + QChar(0x2192) + m.right.toLower();
        if (keys.contains(key))
            continue;
        keys.insert(key);
        distinct.append(&m);
    }
    if (distinct.isEmpty())
        return {};
    // A single pair is shown with its correction, several as up to three wrong texts. Where the
    // wrong text is empty, the right one takes its place.
    if (distinct.size() == 1) {
        const MistakeRecord& m = *distinct.first();
        return m.wrong.isEmpty() ? m.right : m.wrong + QStringLiteral(" \u2192 ") + m.right;
    }
    QStringList shown;
    for (const MistakeRecord* m : distinct.mid(0, 3))
        shown.append(m->wrong.isEmpty() ? m->right : m->wrong);
    return shown.join(QStringLiteral(", "));
}

} // namespace

MistakeInsight::Trend trend(qint64 recent, qint64 previous) {
    if (previous <= 0)
        return MistakeInsight::New{};
    // Relative to the earlier count, which is positive here: 6 after 8 gives 25 and Down, 101
    // after 100 gives 1 and Stable.
    const qint64 change = std::llround(double(std::llabs(recent - previous)) / double(previous) * 100.0);
    if (change < 2)
        return MistakeInsight::Stable{};
    if (recent >= previous)
        return MistakeInsight::Up{change};
    return MistakeInsight::Down{change};
}

QList<MistakeInsight> recurring(const QList<MistakeRecord>& mistakes, const QDateTime& now, const Calendar& calendar) {
    const auto recentStart = calendar.addingDays(now, -30);
    const auto previousStart = calendar.addingDays(now, -60);
    if (!recentStart || !previousStart)
        return {};

    constexpr std::size_t categoryCount = RawEnumCases<MistakeCategory>::cases.size();
    std::array<QList<MistakeRecord>, categoryCount> recent;
    std::array<qint64, categoryCount> previous{};
    for (const MistakeRecord& m : mistakes) {
        const std::size_t index = caseIndex(m.category);
        // The windows meet at recentStart, and a record dated exactly then belongs to the earlier
        // one. Records dated after now count in neither.
        if (m.date > *recentStart && m.date <= now)
            recent[index].append(m);
        else if (m.date > *previousStart && m.date <= *recentStart)
            ++previous[index];
    }

    std::array<std::size_t, categoryCount> order{};
    for (std::size_t i = 0; i < categoryCount; ++i)
        order[i] = i;
    // Declaration order breaks ties.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return recent[a].size() > recent[b].size(); });

    QList<MistakeInsight> insights;
    // The largest count, so the first share is 1. When it is zero the loop breaks before dividing
    // by it.
    const qint64 top = recent[order[0]].size();
    for (std::size_t i = 0; i < categoryCount && insights.size() < maxInsights; ++i) {
        const std::size_t index = order[i];
        const qint64 count = recent[index].size();
        if (count == 0)
            break;
        insights.append({RawEnumCases<MistakeCategory>::cases[index].value, count, double(count) / double(top),
                         trend(count, previous[index]), example(recent[index])});
    }
    return insights;
}

} // namespace MistakeInsights

} // namespace corvane
