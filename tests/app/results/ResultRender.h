#pragma once

#include "results/ResultBody.h"
#include "support/RenderOutput.h"

#include <QCoreApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>

namespace corvane::test {

inline ThemeEnvironment staticTheme(const CorvanePalette& palette) {
    ThemeEnvironment theme;
    theme.palette = palette;
    theme.usesStaticBackdrop = true;
    theme.reducesMotion = true;
    return theme;
}

// Lays the body out at a width and its own height, as the panel's glass would hold it.
inline void layOut(QWidget& body, int width) {
    body.setAttribute(Qt::WA_DontShowOnScreen);
    body.resize(width, 100);
    body.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QLayout* layout : body.findChildren<QLayout*>())
        layout->invalidate();
    const int height = body.layout() && body.layout()->hasHeightForWidth()
                           ? body.layout()->totalHeightForWidth(width)
                           : body.sizeHint().height();
    body.resize(width, std::max(height, 1));
    if (body.layout())
        body.layout()->activate();
}

// The body at pixel ratio 2 over its palette's flat glass, 20 pt of glass around it; kept for a person to
// look at.
inline QImage renderBody(ResultBody& body, int width, const QString& name) {
    layOut(body, width);
    const CorvanePalette& palette = body.theme().palette;
    QImage image((body.size() + QSize(40, 40)) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(toQColor(palette.glassFill.composited(palette.referenceBackdrop())));
    QPainter painter(&image);
    body.render(&painter, QPoint(20, 20), QRegion(), QWidget::DrawChildren);
    painter.end();
    keepRender(image, name);
    return image;
}

inline const char* paletteName(const CorvanePalette& palette) {
    return palette.isDark ? "graphite" : "givre";
}

} // namespace corvane::test
