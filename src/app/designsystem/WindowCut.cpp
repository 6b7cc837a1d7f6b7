#include "designsystem/WindowCut.h"

#include "design/ContinuousCorners.h"
#include "designsystem/GlassSurface.h"
#include "platform/Compositor.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QVector>
#include <QWidget>

namespace corvane {

WindowCut::WindowCut(QWidget* window, std::shared_ptr<Compositor> compositor, Shape shape,
                     std::function<void()> onCompositorChanged)
    : QObject(window), m_window(window), m_compositor(std::move(compositor)), m_shape(std::move(shape)),
      m_onCompositorChanged(std::move(onCompositorChanged)) {
    if (!m_shape)
        m_shape = [window] { return glassCards(window); };
    window->installEventFilter(this);
    if (m_compositor)
        connect(m_compositor.get(), &Compositor::runningChanged, this, [this] {
            if (m_onCompositorChanged)
                m_onCompositorChanged();
            refresh();
        });
    refresh();
}

bool WindowCut::compositorRunning() const {
    return m_compositor && m_compositor->isRunning();
}

void WindowCut::refresh() {
    if (!m_window)
        return;
    if (compositorRunning()) {
        if (!m_window->mask().isEmpty())
            m_window->clearMask();
        return;
    }
    // An empty mask shows the whole window: one outside it hides it all.
    QRegion cut = region(m_shape());
    if (cut.isEmpty())
        cut = QRegion(-1, -1, 1, 1);
    if (cut != m_window->mask())
        m_window->setMask(cut);
}

bool WindowCut::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::Resize ||
                                event->type() == QEvent::LayoutRequest)) {
        // Now, before the window is mapped at its new size, and once more when its children have
        // taken their places.
        refresh();
        if (!m_refreshQueued) {
            m_refreshQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_refreshQueued = false;
                refresh();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

QRegion WindowCut::region(const QPainterPath& shape) {
    const QRect bounds = shape.boundingRect().toAlignedRect();
    if (bounds.isEmpty())
        return {};
    // A pixel the edge crosses is left out: without a compositor its partial alpha would be drawn as a
    // darker dot, and a row of them would ring the card in grey.
    QImage coverage(bounds.size(), QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-bounds.topLeft());
        painter.fillPath(shape, Qt::black);
    }
    constexpr uchar whole = 250; // the flattened curve may leave a covered pixel a step short
    // Rows with the same spans make one band of rectangles, in the y-x order setRects() takes.
    QVector<QRect> rects;
    QVector<std::pair<int, int>> band;
    int bandTop = 0;
    const auto close = [&](int bottom) {
        for (const auto& [left, right] : band)
            rects << QRect(QPoint(bounds.left() + left, bounds.top() + bandTop),
                           QPoint(bounds.left() + right, bounds.top() + bottom));
    };
    for (int y = 0; y < coverage.height(); ++y) {
        const uchar* row = coverage.constScanLine(y);
        QVector<std::pair<int, int>> spans;
        for (int x = 0; x < coverage.width();) {
            if (row[x] < whole) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < coverage.width() && row[x] >= whole)
                ++x;
            spans << std::pair(left, x - 1);
        }
        if (spans == band)
            continue;
        close(y - 1);
        band = std::move(spans);
        bandTop = y;
    }
    close(coverage.height() - 1);
    QRegion cut;
    cut.setRects(rects.constData(), int(rects.size()));
    return cut;
}

bool WindowCut::isCut(const QWidget* window) {
    const auto* cut = window ? window->findChild<WindowCut*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return cut && !cut->compositorRunning();
}

bool WindowCut::isOuterCard(const QWidget* widget) {
    if (!qobject_cast<const GlassCard*>(widget) || widget->isWindow())
        return false;
    for (const QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const GlassCard*>(w))
            return false;
    return true;
}

QPainterPath WindowCut::glassCards(const QWidget* window) {
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    for (const GlassCard* card : window->findChildren<GlassCard*>()) {
        if (!card->isVisibleTo(window) || !isOuterCard(card))
            continue;
        const QRectF rect = card->cardRect().translated(card->mapTo(window, QPoint()));
        shape.addPath(continuousRoundedRect(rect, card->style().radius));
    }
    return shape;
}

} // namespace corvane
