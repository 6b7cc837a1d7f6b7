/*
 * Takes a view from a builder function to a PNG on disk. save builds the view with the frozen
 * environment, render lays it out and paints it over the wallpaper, and the encoded bytes then go
 * to the file. Both a missing view and a failed render arrive as a null image, so one check covers
 * them.
 */
#include "snapshot/SnapshotWriter.h"

#include "kit/app/CorvaneError.h"
#include "snapshot/Wallpaper.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QStyle>

namespace corvane {

namespace {

// A fixed instant for every frozen frame, so the same run gives the same pixels.
constexpr double frozenTime = 0;

// zlib's fastest level: encoding dominates the run's time, and a slightly larger file costs nothing here.
constexpr int pngQuality = 80;

} // namespace

ThemeEnvironment SnapshotWriter::environment() {
    ThemeEnvironment environment;
    environment.reducesMotion = true;
    environment.usesStaticBackdrop = true;
    environment.clock = std::make_shared<ManualAnimationClock>(frozenTime);
    return environment;
}

QImage SnapshotWriter::render(QWidget& content, bool dark, std::optional<QSizeF> size) {
    // Polishing applies the style and fonts, which can change the size hint read next.
    content.ensurePolished();
    const QSize ideal = content.sizeHint().isValid() ? content.sizeHint() : content.size();
    QRect contentRect;
    QSize canvas;
    if (size) {
        canvas = size->toSize();
        // A view that grows takes the whole frame; a fixed one keeps its own size, centred.
        const QSize taken(
            content.sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag ? canvas.width() : ideal.width(),
            content.sizePolicy().verticalPolicy() & QSizePolicy::GrowFlag ? canvas.height() : ideal.height());
        contentRect = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, taken, QRect(QPoint(), canvas));
    } else {
        // A hint of 300 × 200 gives a canvas of 348 × 248 and, at scale 2, an image of 696 × 496
        // pixels.
        const int margin = int(padding);
        canvas = ideal + QSize(2 * margin, 2 * margin);
        contentRect = QRect(QPoint(margin, margin), ideal);
    }
    if (canvas.isEmpty())
        return {};
    content.resize(contentRect.size());

    QImage image(canvas * scale, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // With the ratio set before the painter starts, everything below is drawn in points, not
    // pixels.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintWallpaper(painter, QRectF(QPointF(), QSizeF(canvas)), dark);
    // DrawChildren without DrawWindowBackground keeps the widget's own background from covering
    // the wallpaper.
    content.render(&painter, contentRect.topLeft(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

void SnapshotWriter::save(const QString& name, bool dark, std::optional<QSizeF> size,
                          const Content& content) {
    const std::unique_ptr<QWidget> view = content(environment());
    const QImage image = view ? render(*view, dark, size) : QImage();
    // Encoding goes to memory first, so a failed render or encoding leaves an existing file of
    // that name untouched.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter encoder(&buffer, "png");
    encoder.setQuality(pngQuality);
    if (image.isNull() || !encoder.write(image))
        throw CorvaneError::storageFailed(QStringLiteral("could not render ") + name);

    QFile file(m_directory.filePath(name + QStringLiteral(".png")));
    // QFile buffers its writes, so a full disk may show only at flush; checking it keeps the count
    // to files that were written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size() ||
        !file.flush())
        throw CorvaneError::storageFailed(file.fileName() + QStringLiteral(": ") + file.errorString());
    ++m_count;
}

} // namespace corvane
