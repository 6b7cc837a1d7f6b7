/*
 * Renders a separately owned widget into a transparent image and paints that image through an
 * antialiased rounded clip.
 */
#include "snapshot/RoundedClip.h"

#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace corvane {

RoundedClip::RoundedClip(std::unique_ptr<QWidget> content, QSize size, double radius, QWidget* parent)
    : QWidget(parent), m_content(std::move(content)), m_radius(radius) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_content->setAttribute(Qt::WA_DontShowOnScreen);
    m_content->resize(size);
    resize(size);
}

RoundedClip::~RoundedClip() = default;

void RoundedClip::paintEvent(QPaintEvent*) {
    // The content is not shown by this class, so its pending layout is applied here, before its
    // children are drawn.
    if (QLayout* layout = m_content->layout())
        layout->activate();
    QPainter painter(this);
    const double ratio = painter.device()->devicePixelRatioF();
    // At a ratio of 2, content of 400 by 300 gets 800 by 600 pixels; the ratio set on the image
    // keeps drawing in logical units.
    QImage image(m_content->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    m_content->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.setClipPath(clip);
    painter.drawImage(QPointF(0, 0), image);
}

} // namespace corvane
