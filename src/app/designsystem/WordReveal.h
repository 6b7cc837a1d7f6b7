#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane {

// Which words of a changing text stay revealed, and when each other word starts to fade in.
namespace WordReveal {

// The words of a text, split on plain spaces only; two spaces in a row give an empty word, which counts.
QStringList words(const QString& text);

// How many leading words may stay revealed when the text goes from `previous` to `current` while
// `revealed` words were shown: the common prefix, plus a last word that only grew while streaming.
int kept(int revealed, const QStringList& previous, const QStringList& current);

} // namespace WordReveal

// The reveal of one text view as a function of time. A new text keeps what WordReveal::kept allows and
// schedules the other words: together (streaming) or one every word interval after an initial wait that
// only applies when nothing was kept (paced). The timeline holds no clock: callers pass `now` (seconds on
// the animation clock) and read each word's fade progress, 0 (hidden) to 1 (fully shown), linear in time.
// Under reduce motion or a static backdrop the view draws every word and does not consult it.
// Threads: GUI thread, like the view that owns it.
class WordRevealTimeline {
public:
    // The pace of the reveal; the defaults are the motion tokens' word delays and fade duration.
    struct Pace {
        double firstDelay = 0.2;
        double interval = 0.045;
        double fade = 0.4;
    };

    WordRevealTimeline() = default;
    explicit WordRevealTimeline(Pace pace) : m_pace(pace) {}

    // Takes a new text at `now`. Words after the first change vanish at once and fade in again.
    void show(const QString& text, bool isStreaming, double now);

    const QStringList& words() const { return m_words; }
    // Words whose fade has begun at `now` (the view's `revealed` count).
    int revealed(double now) const;
    // Linear progress of word i's fade at `now`: 0 before it starts, 1 once it has finished.
    double progress(int index, double now) const;
    // True once every word has finished fading in; the view may stop its timer.
    bool isSettled(double now) const;

private:
    Pace m_pace;
    QStringList m_words;
    QList<double> m_starts; // when each word's fade begins, non-decreasing
};

} // namespace corvane
