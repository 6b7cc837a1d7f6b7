#include "designsystem/TextImages.h"

#include "designsystem/ShapeImages.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QHash>
#include <QIODevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace corvane::TextImages {

namespace {

// Entries kept before starting afresh: the labels of every view fit many times over.
constexpr qsizetype keptEntries = 4096;

template <typename Value>
Value& keptOrMade(QHash<QByteArray, Value>& hash, const QByteArray& key, auto make) {
    auto found = hash.find(key);
    if (found == hash.end()) {
        if (hash.size() >= keptEntries)
            hash.clear();
        found = hash.insert(key, make());
    }
    return found.value();
}

// What tells fonts apart: their description names only the first of their families.
QString fontKey(const QFont& font) {
    return font.key() + QLatin1Char('|') + font.families().join(QLatin1Char(','));
}

// Where the text's pixels can lie, from the top-left of a rect of `size`: the box drawText lays it out in,
// with room for glyphs that reach past their advances, cut to the rect where drawText clips to it.
QRectF extent(const QFont& font, const QString& text, int flags, QSizeF size, const QByteArray& key) {
    static QHash<QByteArray, QRectF> extents;
    return keptOrMade(extents, key, [&] {
        const QFontMetricsF metrics(font);
        const QRectF area(QPointF(0, 0), size);
        const QRectF box = metrics.boundingRect(area, flags, text);
        const qreal reach = std::max<qreal>(2, metrics.height() / 3);
        QRectF inked = box.adjusted(-reach, -reach, reach, reach);
        if (!(flags & Qt::TextDontClip) && !area.contains(box))
            inked &= area;
        return inked;
    });
}

} // namespace

void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text) {
    const QPen& pen = painter.pen();
    if (text.isEmpty() || pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern) {
        painter.drawText(rect, flags, text);
        return;
    }
    const QFont font = painter.font();
    const QColor colour = pen.color();
    const bool smooth = painter.testRenderHint(QPainter::TextAntialiasing);
    QByteArray look;
    {
        QDataStream out(&look, QIODevice::WriteOnly);
        out << qint8('t') << text << fontKey(font) << qint32(flags) << rect.size();
    }
    const QRectF inked = extent(font, text, flags, rect.size(), look);
    if (inked.isEmpty())
        return;
    // The image starts on whole points of the painter, so the text inside it lies as far from them as in
    // place and is laid out on the same grid of 1/64 point; its glyphs then snap to the same pixels.
    const QPointF whole(std::floor(rect.left()), std::floor(rect.top()));
    const QPointF fraction = rect.topLeft() - whole;
    const QPointF from(std::floor(fraction.x() + inked.left()), std::floor(fraction.y() + inked.top()));
    const QPointF to(std::ceil(fraction.x() + inked.right()), std::ceil(fraction.y() + inked.bottom()));
    QDataStream(&look, QIODevice::Append)
        << fraction.x() << fraction.y() << quint64(colour.rgba64()) << smooth;
    ShapeImages::paint(painter, QRectF(whole + from, whole + to), look, [&](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::TextAntialiasing, smooth);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRectF(r.topLeft() + fraction - from, rect.size()), flags, text);
    });
}

qreal advance(const QFont& font, const QString& text) {
    static QHash<QByteArray, qreal> advances;
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << text << fontKey(font);
    return keptOrMade(advances, key, [&] { return QFontMetricsF(font).horizontalAdvance(text); });
}

} // namespace corvane::TextImages
