/*
 * Measures and draws a key cap from its spec and the palette. The free functions hold all the
 * sizing and painting, and the widget at the end only stores a spec and passes it to them.
 * Measuring and drawing share one font and the same text helper, so the width reserved for a label
 * comes from the font it is drawn in.
 */
#include "designsystem/KeyCap.h"

#include "design/CorvaneType.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/ShapeImages.h"
#include "designsystem/TextImages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace corvane::KeyCap {

namespace {
constexpr double accentPlateOpacity = 0.18;
constexpr qreal radiusShare = 0.3;
} // namespace

Look look(const CorvanePalette& palette, bool onAccent) {
    // The plate is the label's own colour at 0.18 opacity, so the two match on an accent in
    // whatever palette is given.
    if (onAccent)
        return {palette.primaryButtonText, palette.primaryButtonText.opacity(accentPlateOpacity),
                std::nullopt};
    return {palette.keyText, palette.keyFill, palette.keyStroke};
}

QFont font(const KeyCapSpec& spec) {
    return CorvaneType::font(spec.fontSize, QFont::DemiBold);
}

QSizeF size(const KeyCapSpec& spec) {
    const QFont f = font(spec);
    const QFontMetricsF metrics(f);
    const qreal width = TextImages::advance(f, spec.label) + 2 * labelPadding;
    // With a minimum of 20, a label 7 wide needs 17 and gets 20, while one 30 wide gets 40.
    return {std::max(spec.minWidth, width), std::max(spec.height, metrics.height())};
}

qreal cornerRadius(const KeyCapSpec& spec) {
    // Taken from the spec's height, not the height size() returns: a cap made taller by its font
    // keeps the same corners.
    return spec.height * radiusShare;
}

void paint(QPainter& painter, const QRectF& rect, const KeyCapSpec& spec, const CorvanePalette& palette) {
    const Look colours = look(palette, spec.onAccent);
    const qreal radius = cornerRadius(spec);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    ShapeImages::paintRounded(painter, rect, radius, toQColor(colours.fill),
                              colours.border ? std::optional(toQColor(*colours.border)) : std::nullopt);
    painter.setFont(font(spec));
    painter.setPen(toQColor(colours.label));
    TextImages::draw(painter, rect, Qt::AlignCenter | Qt::TextSingleLine, spec.label);
    painter.restore();
}

} // namespace corvane::KeyCap

namespace corvane {

KeyCapView::KeyCapView(const KeyCapSpec& spec, QWidget* parent) : ThemedWidget(parent), m_spec(spec) {
    hideFromAccessibility(this);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
}

void KeyCapView::setSpec(const KeyCapSpec& spec) {
    if (spec == m_spec)
        return;
    m_spec = spec;
    // The label, font size and minimums feed sizeHint(), so the layout has to ask again; update()
    // alone would repaint in the old space.
    updateGeometry();
    update();
}

QSize KeyCapView::sizeHint() const {
    const QSizeF s = KeyCap::size(m_spec);
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

void KeyCapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    KeyCap::paint(painter, rect(), m_spec, environment().palette);
}

} // namespace corvane
