/*
 * Decides which words of a changing text stay shown and computes every fade from a list of start
 * times. show compares the new text with the old one through kept and reschedules only the words
 * after the kept ones. The other methods just read those start times against the caller's `now`.
 */
#include "designsystem/WordReveal.h"

#include <algorithm>

namespace corvane {

namespace WordReveal {

QStringList words(const QString& text) {
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

int kept(int revealed, const QStringList& previous, const QStringList& current) {
    const int limit = std::min<qsizetype>({revealed, previous.size(), current.size()});
    if (limit < 1)
        return 0;
    for (int i = 0; i < limit; ++i) {
        if (previous[i] == current[i])
            continue;
        // The last old word may have been cut mid-stream: from "Je su" to "Je suis", with 2 words
        // revealed, i = 1 still counts and 2 words are kept.
        if (i == previous.size() - 1)
            return current[i].startsWith(previous[i]) ? i + 1 : i;
        return i;
    }
    return limit;
}

} // namespace WordReveal

void WordRevealTimeline::show(const QString& text, bool isStreaming, double now) {
    QStringList current = WordReveal::words(text);
    const int keep = WordReveal::kept(revealed(now), m_words, current);
    m_words = std::move(current);
    m_starts.resize(m_words.size());
    for (qsizetype i = keep; i < m_starts.size(); ++i) {
        if (isStreaming)
            m_starts[i] = now;
        else
            m_starts[i] = now + (keep == 0 ? m_pace.firstDelay : 0.0) + m_pace.interval * double(i - keep);
    }
}

int WordRevealTimeline::revealed(double now) const {
    // The binary search needs sorted starts. They stay sorted because kept words have begun by
    // `now` and new ones start no earlier.
    return int(std::upper_bound(m_starts.cbegin(), m_starts.cend(), now) - m_starts.cbegin());
}

double WordRevealTimeline::progress(int index, double now) const {
    if (index < 0 || index >= m_starts.size())
        return 0.0;
    if (m_pace.fade <= 0.0)
        return now >= m_starts[index] ? 1.0 : 0.0;
    return std::clamp((now - m_starts[index]) / m_pace.fade, 0.0, 1.0);
}

bool WordRevealTimeline::isSettled(double now) const {
    return m_starts.isEmpty() || now >= m_starts.last() + m_pace.fade;
}

} // namespace corvane
