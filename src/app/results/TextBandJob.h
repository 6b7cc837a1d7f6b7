#pragma once

#include "design/CorvanePalette.h"
#include "results/StyledRun.h"

#include <QFont>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace corvane {

// The first bands of a tall text, drawn on the text threads while the window builds and paints the rest
// of its frame: shaping a view of text and blending its glyphs at a high pixel ratio are the largest parts
// of the frame that shows a long result. A layout is not shared between threads, so the job lays the text
// out from copies, down to the view's horizon, as RunText lays it out (the widget itself lays out only its
// first lines before that frame, the rest after it); it draws only if its first lines break where the
// widget's did, and hands back band images that hold the pixels the widget would have drawn.
//
// Threads: made and taken on the GUI thread, run on a text thread (or never, when the GUI thread gets
// there first). `m_mutex` guards `m_state` and `m_band`; the rest is written before the job is queued and
// only read after.
class TextBandJob {
public:
    struct Line {
        qsizetype start = 0;
        qsizetype length = 0;
        qreal y = 0;
        bool operator==(const Line&) const = default;
    };
    // A band as RunText keeps it: its image and the rows drawn into it, in the widget's points.
    struct Band {
        int index = 0;
        QImage image;
        qreal top = 0;
        qreal bottom = 0;
    };
    struct Input {
        StyledText runs;
        QString text; // the runs joined, line breaks as line separators
        QFont font;
        CorvanePalette palette;
        RGBA CorvanePalette::*defaultInk = nullptr;
        QTextOption option;
        qreal width = 0; // the line width, also the bands' width
        qreal lineSpacing = 0;
        std::vector<Line> lines; // the widget's lines so far, from the start of the text
        // Lines are laid out until one ends below the horizon or the band; the band's rows are drawn down
        // to the last line's end or the band's bottom, whichever is higher. Each band is a job of its own, so
        // that the bands of a view are drawn side by side (each lays out the lines above it again).
        qreal horizon = 0;
        int band = 0;
        qreal scale = 1; // device pixels per point
        qreal bandHeight = 0;
    };

    // Queues the job on the text threads.
    static std::shared_ptr<TextBandJob> start(Input input);
    // The band, waiting for a job under way; none when the job had not started (it is dropped: the caller
    // draws sooner than it would wait) or its lines broke elsewhere.
    std::optional<Band> take();
    // Lets the job go: a queued job does nothing, a running one is left to finish unread.
    void drop();
    const Input& input() const { return m_input; }

    // Lines that end this close to the end of a stretch of the text may break elsewhere in the whole text
    // (where a line breaks depends on the word after it); RunText's first lines keep to it too.
    static constexpr qsizetype stretchMargin = 128;

    // Waits until the text threads are idle, and how many jobs have drawn their bands. For tests, which
    // compare a text drawn there with one drawn here.
    static void waitForTextThread();
    static int drawnJobs();

    explicit TextBandJob(Input input) : m_input(std::move(input)) {}

private:
    static qsizetype stretchFor(const Input& in, qreal bottom);
    void run();
    std::optional<std::size_t> layOut(QTextLayout& layout, qsizetype length, qreal stop) const;
    std::optional<Band> draw() const;

    enum class State { queued, running, done, dropped };
    const Input m_input;
    std::mutex m_mutex;
    std::condition_variable m_done;
    State m_state = State::queued;
    std::optional<Band> m_band;
};

} // namespace corvane
