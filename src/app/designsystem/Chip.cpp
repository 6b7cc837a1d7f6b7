/*
 * Measures and paints a capsule around one line of text, and wraps it in a widget. The free
 * functions resolve the spec's font, padding and optional colours. Measuring and painting share
 * the font and padding, so a chip at its ideal size shows its whole text. ChipView keeps the ideal
 * size until its spec changes and passes it to paint(), which lets shownText() skip a second
 * measurement.
 */
#include "designsystem/Chip.h"

#include "design/CorvaneType.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/ShapeImages.h"
#include "designsystem/TextImages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace corvane::Chip {

namespace {
constexpr qreal paddingShare = 0.75;
} // namespace

qreal horizontalPadding(const ChipSpec& spec) {
    return spec.fontSize * paddingShare;
}

RGBA foreground(const ChipSpec& spec, const CorvanePalette& palette) {
    return spec.foreground.value_or(palette.textSecondary);
}

RGBA background(const ChipSpec& spec, const CorvanePalette& palette) {
    return spec.background.value_or(palette.chipFill);
}

QFont font(const ChipSpec& spec) {
    return CorvaneType::font(spec.fontSize, spec.weight);
}

QSizeF size(const ChipSpec& spec) {
    const QFont f = font(spec);
    const QFontMetricsF metrics(f);
    // At font size 11 the padding is 8.25 on each side, so a text 40 wide gives a chip 56.5 wide,
    // which ChipView rounds up to 57.
    return {TextImages::advance(f, spec.text) + 2 * horizontalPadding(spec),
            metrics.height() + 2 * verticalPadding};
}

QString shownText(const ChipSpec& spec, qreal width, std::optional<QSizeF> ideal) {
    // The extra 0.01 keeps a text that fits exactly from being elided over a rounding difference.
    // With an ideal width of 56.5, a chip 57 wide has room 40.51 and takes the shortcut below,
    // since 40.05 is less; at exactly 56.5 the room is 40.01 and the text is measured.
    const qreal room = width - 2 * horizontalPadding(spec) + 0.01;
    // Clear of the text engine's 1/64-pixel rounding, the whole text fits and is shown as it is.
    if (ideal && ideal->width() - 2 * horizontalPadding(spec) + 0.05 < room)
        return spec.text;
    const QFontMetricsF metrics(font(spec));
    return metrics.elidedText(spec.text, Qt::ElideRight, room, Qt::TextSingleLine);
}

void paint(QPainter& painter, const QRectF& rect, const ChipSpec& spec, const CorvanePalette& palette,
           std::optional<QSizeF> ideal) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    ShapeImages::paintCapsule(painter, rect, toQColor(background(spec, palette)));
    painter.setFont(font(spec));
    painter.setPen(toQColor(foreground(spec, palette)));
    const qreal pad = horizontalPadding(spec);
    TextImages::draw(painter, rect.adjusted(pad, 0, -pad, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     shownText(spec, rect.width(), ideal));
    painter.restore();
}

} // namespace corvane::Chip

namespace corvane {

ChipView::ChipView(const ChipSpec& spec, QWidget* parent) : ThemedWidget(parent), m_spec(spec) {
    speakAs(this, spec.text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ChipView::setSpec(const ChipSpec& spec) {
    if (spec == m_spec)
        return;
    m_spec = spec;
    // Must be cleared before the layout asks for sizes again, or the chip would keep the old
    // text's width.
    m_ideal.reset();
    speakAs(this, spec.text);
    updateGeometry();
    update();
}

const QSizeF& ChipView::idealSize() const {
    if (!m_ideal)
        m_ideal = Chip::size(m_spec);
    return *m_ideal;
}

QSize ChipView::sizeHint() const {
    const QSizeF s = idealSize();
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

QSize ChipView::minimumSizeHint() const {
    // Only the paddings are kept as a minimum, so a layout may shrink the chip and elide its text:
    // 17 pixels at font size 11. The height does not shrink.
    return {int(std::ceil(2 * Chip::horizontalPadding(m_spec))), sizeHint().height()};
}

void ChipView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Chip::paint(painter, rect(), m_spec, environment().palette, idealSize());
}

} // namespace corvane
