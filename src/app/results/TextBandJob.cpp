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

// One thread whose font caches stay warm between results (its glyphs are rasterised once), ended before
// the application so that it never outlives the font database.
QThreadPool* textThread() {
    static QThreadPool* const pool = [] {
        auto* threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        threads->setExpiryTimeout(-1);
        qAddPostRoutine([] { textThread()->waitForDone(); });
        return threads;
    }();
    return pool;
}

std::atomic<int> drawn{0};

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
    std::optional<std::vector<Band>> bands = draw();
    if (bands)
        ++drawn;
    std::lock_guard lock(m_mutex);
    m_bands = std::move(bands);
    m_state = State::done;
    m_done.notify_all();
}

std::optional<std::vector<TextBandJob::Band>> TextBandJob::take() {
    std::unique_lock lock(m_mutex);
    if (m_state == State::queued || m_state == State::dropped) {
        m_state = State::dropped;
        return std::nullopt;
    }
    m_done.wait(lock, [this] { return m_state == State::done; });
    m_state = State::dropped;
    return std::move(m_bands);
}

void TextBandJob::drop() {
    std::lock_guard lock(m_mutex);
    if (m_state == State::queued)
        m_state = State::dropped;
}

void TextBandJob::drawLines(QPainter& painter, const QTextLayout& layout, int lineCount, qreal top,
                            qreal bottom) {
    for (int i = 0; i < lineCount; ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.y() > bottom)
            return;
        if (line.y() + line.height() >= top)
            line.draw(&painter, QPointF(0, 0));
    }
}

std::optional<std::vector<TextBandJob::Band>> TextBandJob::draw() const {
    const Input& in = m_input;
    QTextLayout layout(in.text, in.font);
    layout.setCacheEnabled(true);
    layout.setTextOption(in.option);
    layout.setFormats(runFormats(in.runs, in.palette, in.defaultInk));
    layout.beginLayout();
    bool same = true;
    for (const Line& expected : in.lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            same = false;
        if (!same)
            break;
        line.setLineWidth(in.width);
        line.setPosition(QPointF(0, expected.y));
        same = line.textStart() == expected.start && line.textLength() == expected.length;
    }
    layout.endLayout();
    if (!same)
        return std::nullopt;

    std::vector<Band> bands;
    for (int index = 0; index * in.bandHeight < in.bottom; ++index) {
        const qreal top = index * in.bandHeight, bottom = std::min(in.bottom, top + in.bandHeight);
        QImage image(QSize(int(std::ceil(in.width * in.scale)), int(std::ceil(in.bandHeight * in.scale))),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(in.scale);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.translate(0, -top);
            painter.setClipRect(QRectF(0, top, in.width, bottom - top));
            drawLines(painter, layout, int(in.lines.size()), top, bottom);
        }
        bands.push_back({index, std::move(image), top, bottom});
    }
    return bands;
}

} // namespace corvane
