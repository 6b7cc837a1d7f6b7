#include "results/TextBandJob.h"

#include "results/RunFormats.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTextLayout>
#include <QThreadPool>
#include <atomic>
#include <cmath>

namespace corvane {

namespace {

// The text threads: their font caches stay warm between results (their glyphs are rasterised once), and
// they end before the application, so that they never outlive the font database.
QThreadPool* textThread() {
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(2); // the bands of a panel's first view
        threads->setExpiryTimeout(-1);
        qAddPostRoutine([] { textThread()->waitForDone(); });
        return threads;
    }();
    return pool;
}

std::atomic<int> drawn{0};

// Draws the lines of `layout` (laid out with its lines at their final positions) that reach into rows
// [top, bottom), as RunText draws them.
void drawLines(QPainter& painter, const QTextLayout& layout, int lineCount, qreal top, qreal bottom) {
    for (int i = 0; i < lineCount; ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.y() > bottom)
            return;
        if (line.y() + line.height() >= top)
            line.draw(&painter, QPointF(0, 0));
    }
}

} // namespace

std::shared_ptr<TextBandJob> TextBandJob::start(Input input) {
    auto job = std::make_shared<TextBandJob>(std::move(input));
    textThread()->start([job] { job->run(); });
    return job;
}

void TextBandJob::waitForTextThread() {
    textThread()->waitForDone();
}

int TextBandJob::drawnJobs() {
    return drawn.load();
}

void TextBandJob::run() {
    {
        std::lock_guard lock(m_mutex);
        if (m_state != State::queued)
            return;
        m_state = State::running;
    }
    std::optional<Band> band = draw();
    if (band)
        ++drawn;
    std::lock_guard lock(m_mutex);
    m_band = std::move(band);
    m_state = State::done;
    m_done.notify_all();
}

std::optional<TextBandJob::Band> TextBandJob::take() {
    std::unique_lock lock(m_mutex);
    if (m_state == State::queued || m_state == State::dropped) {
        m_state = State::dropped;
        return std::nullopt;
    }
    m_done.wait(lock, [this] { return m_state == State::done; });
    m_state = State::dropped;
    return std::move(m_band);
}

void TextBandJob::drop() {
    std::lock_guard lock(m_mutex);
    if (m_state == State::queued)
        m_state = State::dropped;
}

// Characters enough for the widget's lines and the lines down to `bottom`, estimated from the widget's lines
// (their characters and rows per line) with a quarter more, and a margin; the whole text without at least
// two lines to go by.
qsizetype TextBandJob::stretchFor(const Input& in, qreal bottom) {
    if (in.lines.size() < 2)
        return in.text.size();
    const Line& last = in.lines.back();
    const qreal perLine = (last.y - in.lines.front().y) / qreal(in.lines.size() - 1);
    const qreal charsPerLine = qreal(last.start + last.length) / qreal(in.lines.size());
    if (perLine <= 0)
        return in.text.size();
    const qreal lines = std::ceil(bottom / perLine) + 1;
    const qsizetype checked = last.start + last.length; // the job checks every line the widget has
    return std::min(in.text.size(),
                    std::max(qsizetype(lines * charsPerLine * 1.25), checked) + stretchMargin);
}

// Lays the first `length` characters out as RunText lays out a text from its start: each line below the
// last, spaced, until one ends below `stop`. The number of lines; 0 when they run into the end of a stretch
// shorter than the text (the whole text may do); none when they break elsewhere than the widget's.
std::optional<std::size_t> TextBandJob::layOut(QTextLayout& layout, qsizetype length, qreal stop) const {
    const Input& in = m_input;
    const bool stretched = length < in.text.size();
    layout.setText(stretched ? in.text.left(length) : in.text);
    layout.setFont(in.font);
    layout.setCacheEnabled(true);
    layout.setTextOption(in.option);
    layout.setFormats(runFormats(in.runs, in.palette, in.defaultInk, 0, length));
    layout.beginLayout();
    qreal y = 0;
    std::size_t count = 0;
    bool cut = false, held = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(in.width);
        line.setPosition(QPointF(0, y));
        const qsizetype end = line.textStart() + line.textLength();
        if (stretched && end > length - stretchMargin) {
            cut = true;
            break;
        }
        if (count < in.lines.size() &&
            !(in.lines[count] == Line{line.textStart(), line.textLength(), line.y()})) {
            held = false;
            break;
        }
        ++count;
        y += line.height() + in.lineSpacing;
        if (y > stop && end < in.text.size())
            break;
    }
    layout.endLayout();
    if (cut)
        return 0;
    if (!held || count < std::max<std::size_t>(in.lines.size(), 1))
        return std::nullopt;
    return count;
}

std::optional<TextBandJob::Band> TextBandJob::draw() const {
    const Input& in = m_input;
    const qreal top = in.band * in.bandHeight;
    const qreal stop = std::min(in.horizon, top + in.bandHeight);
    // Laid out over a stretch of the text when one is enough (setting a layout up costs for every character
    // it holds); a line that ends within the margin of the stretch's end may break elsewhere in the whole
    // text, and sends the job to the whole text. Lines that break elsewhere than the widget's end the job.
    const qsizetype stretch = stretchFor(in, stop);
    QTextLayout overStretch, overWhole;
    const QTextLayout* layout = &overStretch;
    std::optional<std::size_t> laid = layOut(overStretch, stretch, stop);
    if (laid == 0u) {
        layout = &overWhole;
        laid = layOut(overWhole, in.text.size(), stop);
    }
    if (!laid)
        return std::nullopt;
    const std::size_t count = *laid;
    const QTextLine lastLine = layout->lineAt(int(count) - 1);
    const qreal y = lastLine.y() + lastLine.height() + in.lineSpacing;
    const qreal bottom = std::min(y, top + in.bandHeight);
    if (bottom <= top)
        return std::nullopt;
    QImage image(QSize(int(std::ceil(in.width * in.scale)), int(std::ceil(in.bandHeight * in.scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(in.scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(0, -top);
        painter.setClipRect(QRectF(0, top, in.width, bottom - top));
        drawLines(painter, *layout, int(count), top, bottom);
    }
    return Band{in.band, std::move(image), top, bottom};
}

} // namespace corvane
