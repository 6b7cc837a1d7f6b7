/*
 * Replaces the look and geometry of a vertical scroll bar through one style object shared by all
 * bars it is installed on. install() sets that style and hangs a colour source on the bar as a
 * child object; when the bar paints, the style works out the thumb's rectangle from the slider
 * option and asks that child for the colour. Other controls and metrics fall through to the
 * proxied style.
 */
#include "designsystem/ScrollIndicator.h"

#include "designsystem/ShapeImages.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <algorithm>

namespace corvane::ScrollIndicator {

namespace {

constexpr int minimumThumb = 24;
constexpr qreal inset = 2; // between the thumb and the edges of its bar

// Holds the thumb's colour for the bar it is a child of.
class ThumbColour final : public QObject {
public:
    ThumbColour(QObject* bar, std::function<QColor()> colour) : QObject(bar), colour(std::move(colour)) {}
    std::function<QColor()> colour;
};

// Keeps no state of its own, since one instance serves many bars: geometry comes from the option
// and the colour from the widget being drawn.
class IndicatorStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_ScrollBarExtent:
        case PM_ScrollView_ScrollBarOverlap: // as wide as the bar: it lies over the content
            return width;
        case PM_ScrollBarSliderMin:
            return minimumThumb;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !slider)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect bar = slider->rect;
        const int length = bar.height();
        const int range = slider->maximum - slider->minimum;
        // The thumb's share of the bar is the page's share of the content: a 200 high bar with
        // page 200 and range 600 gets 200 * 200 / 800 = 50. The product is taken in 64 bits so
        // long content cannot overflow it. A range of 10000 would give 3, raised to 24; the lower
        // bound is itself capped at the bar's length, because std::clamp needs its bounds in
        // order.
        const int thumb =
            range <= 0 ? length
                       : std::clamp(int(qint64(length) * slider->pageStep / (range + slider->pageStep)),
                                    std::min(minimumThumb, length), length);
        // The thumb travels over what the bar has left beside it: in the 200 high bar with a thumb
        // of 50, position 300 of 600 puts it 75 below the top.
        const int top =
            bar.top() + sliderPositionFromValue(slider->minimum, slider->maximum, slider->sliderPosition,
                                                length - thumb, slider->upsideDown);
        switch (sub) {
        case SC_ScrollBarSlider:
            return {bar.left(), top, bar.width(), thumb};
        case SC_ScrollBarSubPage:
            return {bar.left(), bar.top(), bar.width(), top - bar.top()};
        case SC_ScrollBarAddPage:
            // QRect::bottom() is the last row inside the rectangle, hence the 1: with the thumb
            // from 75 to 125 in a 200 high bar, 75 rows remain.
            return {bar.left(), top + thumb, bar.width(), bar.bottom() + 1 - (top + thumb)};
        case SC_ScrollBarGroove:
            return bar;
        default: // no arrows, no first and last buttons
            return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        if (control != CC_ScrollBar)
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!slider || slider->maximum <= slider->minimum) // nothing to scroll: no indicator
            return;
        // Only direct children are searched. A null widget, or a bar without a usable colour
        // function, falls back to the option's palette.
        const auto* source =
            widget ? widget->findChild<ThumbColour*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        const QColor colour =
            source && source->colour ? source->colour() : option->palette.color(QPalette::Mid);
        const QRectF thumb = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                                 .adjusted(inset, inset, -inset, -inset);
        if (thumb.isEmpty())
            return;
        ShapeImages::paintCapsule(*painter, thumb, colour);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_ScrollBar_ContextMenu)
            return false;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// One style for every indicator, made on first use and deleted with the application.
QStyle* indicatorStyle() {
    // The guarded pointer turns null when the application deletes the style, so a later
    // application in the same process gets a fresh one instead of a dangling pointer.
    static QPointer<QStyle> style;
    if (!style) {
        style = new IndicatorStyle;
        // QWidget::setStyle() does not take ownership, so the application is made the owner.
        style->setParent(qApp);
    }
    return style;
}

} // namespace

QColor thumbColour(const CorvanePalette& palette) {
    return toQColor(palette.textMuted.opacity(0.45));
}

void install(QAbstractScrollArea* area, std::function<QColor()> thumb) {
    QScrollBar* bar = area->verticalScrollBar();
    bar->setStyle(indicatorStyle());
    bar->setAutoFillBackground(false);
    // The bar leaves most of its area unpainted; with this attribute on, Qt would not paint what
    // lies behind it first.
    bar->setAttribute(Qt::WA_OpaquePaintEvent, false);
    bar->setContextMenuPolicy(Qt::NoContextMenu);
    // A second install() on the same area replaces the colour; an old child left behind could be
    // the one the style finds.
    for (auto* old : bar->findChildren<ThumbColour*>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    new ThumbColour(bar, std::move(thumb));
    area->updateGeometry();
}

} // namespace corvane::ScrollIndicator
