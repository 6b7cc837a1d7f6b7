/*
 * Paints a pale translucent rounded surface and keeps one adopted child widget stretched over its
 * whole area, so the child's own painting lands on top.
 */
#include "snapshot/PopoverBackdrop.h"

#include "design/ContinuousCorners.h"
#include "design/RGBA.h"

#include <QPainter>

namespace corvane {

PopoverBackdrop::PopoverBackdrop(std::unique_ptr<QWidget> content, QWidget* parent)
    : QWidget(parent), m_content(content.release()) {
    // Parenting gives the released pointer an owner again: the content is deleted with the
    // backdrop.
    m_content->setParent(this);
    resize(m_content->sizeHint().isValid() ? m_content->sizeHint() : m_content->size());
}

void PopoverBackdrop::resizeEvent(QResizeEvent*) {
    m_content->setGeometry(rect());
}

void PopoverBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), radius),
                     toQColor(RGBA{246 / 255.0, 246 / 255.0, 252 / 255.0, 0.86}));
}

} // namespace corvane
