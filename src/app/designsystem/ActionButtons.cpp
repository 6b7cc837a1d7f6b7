/*
 * Measures, lays out and paints the titled buttons and the icon button. A spec and a font become
 * text measures, then the measures and a width become rectangles. The size hint and the painting
 * share that layout, so the size asked for and the picture agree. A titled button caches its
 * measures until setSpec() brings a different spec, while colours are read from the palette at
 * each paint. The primary button's shadow is a graphics effect, brought up to date whenever the
 * spec or the theme environment changes.
 */
#include "designsystem/ActionButtons.h"

#include "design/CorvaneType.h"
#include "design/Gradients.h"
#include "designsystem/ShapeImages.h"
#include "designsystem/ShapeShadowEffect.h"
#include "designsystem/TextImages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace corvane {

namespace ActionButton {

namespace {
constexpr qreal keyCapHeight = 20;
constexpr qreal keyCapMinWidth = 20;
constexpr qreal keyCapFontSize = 11;
constexpr qreal shadowBlur = 9;
constexpr qreal shadowY = 6;

} // namespace

KeyCapSpec keyCap(const QString& hint, bool onAccent) {
    return {hint, onAccent, keyCapHeight, keyCapMinWidth, keyCapFontSize};
}

Measures measure(const ActionButtonSpec& spec, const QFont& titleFont, bool onAccent) {
    // The line height comes from the font alone, so an empty title still takes a full line.
    const QFontMetricsF metrics(titleFont);
    Measures out{TextImages::advance(titleFont, spec.title), metrics.height(), std::nullopt};
    // Tests whether a hint is present, not whether it has text: an empty hint still gets a cap,
    // and a missing one leaves keyCap empty, which layout() reads as no gap and no cap.
    if (spec.keyHint)
        out.keyCap = KeyCap::size(keyCap(*spec.keyHint, onAccent));
    return out;
}

Layout layout(const ActionButtonSpec& spec, const Measures& measures, qreal width) {
    const qreal titleWidth = measures.titleWidth;
    qreal content = titleWidth;
    const std::optional<QSizeF>& cap = measures.keyCap;
    if (cap)
        content += keyGap + cap->width();
    // A title 60 wide with a cap 20 wide and padding 14 gives content 60 + 8 + 20 = 88 and an
    // ideal width of 116. In a button 140 wide, left is (140 - 88) / 2 = 26, so the title spans 26
    // to 86 and the cap 94 to 114.
    const qreal ideal = content + 2 * spec.horizontalPadding;
    Layout out;
    // The default width of 0 yields the ideal size. A width below the ideal does not squeeze the
    // content: the layout stays at its ideal width and the title starts at the padding.
    out.size = {std::max(ideal, width), spec.height};
    const qreal left = (out.size.width() - content) / 2;
    const qreal lineHeight = measures.lineHeight;
    out.title = {left, (spec.height - lineHeight) / 2, titleWidth, lineHeight};
    if (cap)
        out.keyCap = QRectF({left + titleWidth + keyGap, (spec.height - cap->height()) / 2}, *cap);
    return out;
}

Layout layout(const ActionButtonSpec& spec, const QFont& titleFont, bool onAccent, qreal width) {
    return layout(spec, measure(spec, titleFont, onAccent), width);
}

QLinearGradient primaryGradient(const CorvanePalette& palette, const QRectF& rect) {
    const auto& colours = palette.primaryButtonGradient;
    return palette.isDark ? diagonalGradient(colours, rect) : verticalGradient(colours, rect);
}

ShadowSpec primaryShadow(const ActionButtonSpec& spec, const CorvanePalette& palette) {
    return {spec.radius, shadowBlur, {0, shadowY}, toQColor(palette.primaryButtonShadow), false};
}

} // namespace ActionButton

TitledActionButton::TitledActionButton(const ActionButtonSpec& spec, bool onAccent, QWidget* parent)
    : PressableButton(parent), m_spec(spec), m_onAccent(onAccent) {
    // paintContent() draws the title from the spec, not from this text, so the two have to be set
    // together here and in setSpec().
    setText(spec.title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TitledActionButton::setSpec(const ActionButtonSpec& spec) {
    if (spec == m_spec)
        return;
    m_spec = spec;
    // The cached measures belong to the old title and font. They are dropped before
    // updateGeometry(), so that the next size hint is computed from the new spec.
    m_measures.reset();
    setText(spec.title);
    // Runs after m_spec is replaced, because the primary button's override reads spec() to rebuild
    // its shadow.
    specChanged();
    updateGeometry();
    update();
}

// Measured on first use rather than in the constructor, where the pure virtual titleFont() cannot
// be called yet. The returned reference holds until setSpec() resets the cache.
const ActionButton::Measures& TitledActionButton::measures() const {
    if (!m_measures)
        m_measures = ActionButton::measure(m_spec, titleFont(), m_onAccent);
    return *m_measures;
}

QSize TitledActionButton::sizeHint() const {
    const QSizeF size = ActionButton::layout(m_spec, measures()).size;
    // Rounds up so that a fraction of a pixel never cuts the content. The small subtraction
    // absorbs floating-point noise: 116.0000001 stays 116, while 116.2 becomes 117.
    return {int(std::ceil(size.width() - 1e-6)), int(std::ceil(size.height() - 1e-6))};
}

void TitledActionButton::paintContent(QPainter& painter, const RGBA& colour) {
    const QFont font = titleFont();
    // Uses the actual width, not the hint, so the content is centred again when the button is
    // wider than it asked to be.
    const ActionButton::Layout layout = ActionButton::layout(m_spec, measures(), width());
    painter.setFont(font);
    painter.setPen(toQColor(colour));
    TextImages::draw(painter, layout.title, Qt::AlignCenter | Qt::TextSingleLine, m_spec.title);
    // The layout has a cap only when the measured spec had a hint, and setSpec() drops the
    // measures along with the old spec, so keyHint can be dereferenced here.
    if (layout.keyCap)
        KeyCap::paint(painter, *layout.keyCap, ActionButton::keyCap(*m_spec.keyHint, m_onAccent),
                      environment().palette);
}

PrimaryActionButton::PrimaryActionButton(const ActionButtonSpec& spec, QWidget* parent)
    : TitledActionButton(spec, true, parent) {
    // While the base constructor runs, a virtual call would not reach this class's override, so
    // the first shadow is installed here.
    specChanged();
}

QFont PrimaryActionButton::titleFont() const {
    return CorvaneType::font(spec().fontSize, spec().weight);
}

void PrimaryActionButton::environmentChanged(const ThemeEnvironment&) {
    specChanged();
}

// The shadow follows the button's look and the palette.
void PrimaryActionButton::specChanged() {
    if (!spec().hasShadow) {
        // Qt deletes the installed effect when it is replaced by null, so a later spec with a
        // shadow finds none and builds a new one.
        setGraphicsEffect(nullptr);
        return;
    }
    // An existing effect is kept and only given new values. The cast yields null when there is no
    // effect yet.
    auto* effect = qobject_cast<ShapeShadowEffect*>(graphicsEffect());
    if (!effect) {
        effect = new ShapeShadowEffect(this);
        // The shadow's shape goes through the same press feedback as the button, evaluated at the
        // current time, so that it can follow the press movement. The lambda may capture the
        // button because the button owns the effect.
        effect->setShapeTransform(
            [this](const QRectF& rect) { return pressFeedback().transform(rect, environment().now()); });
        setGraphicsEffect(effect);
    }
    effect->setShadow(ActionButton::primaryShadow(spec(), environment().palette));
}

void PrimaryActionButton::paintLabel(QPainter& painter) {
    const CorvanePalette& palette = environment().palette;
    const QRectF bounds = rect();
    // The fill goes first, since the title and the cap are drawn over it. The gradient is built
    // from the current bounds and so spans a widened button too.
    ShapeImages::paintRounded(painter, bounds, spec().radius, ActionButton::primaryGradient(palette, bounds));
    paintContent(painter, palette.primaryButtonText);
}

SecondaryActionButton::SecondaryActionButton(const ActionButtonSpec& spec, QWidget* parent)
    : TitledActionButton(spec, false, parent) {}

QFont SecondaryActionButton::titleFont() const {
    return CorvaneType::font(spec().fontSize, QFont::DemiBold);
}

void SecondaryActionButton::paintLabel(QPainter& painter) {
    const CorvanePalette& palette = environment().palette;
    const QRectF bounds = rect();
    ShapeImages::paintRounded(painter, bounds, spec().radius, toQColor(palette.controlFill),
                              toQColor(palette.controlStroke));
    paintContent(painter, palette.textBody);
}

IconButton::IconButton(const IconButtonSpec& spec, QWidget* parent) : PressableButton(parent), m_spec(spec) {
    setAccessibleName(spec.label);
    setToolTip(spec.label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void IconButton::setSpec(const IconButtonSpec& spec) {
    if (spec == m_spec)
        return;
    m_spec = spec;
    setAccessibleName(spec.label);
    setToolTip(spec.label);
    updateGeometry();
    update();
}

qreal IconButton::cornerRadius(const IconButtonSpec& spec) {
    // The default size of 28 gives a radius of 14. An explicit radius of 0 counts as present and
    // is kept.
    return spec.cornerRadius.value_or(spec.size / 2);
}

RGBA IconButton::fill(const IconButtonSpec& spec, const CorvanePalette& palette) {
    return spec.fill.value_or(palette.hoverFill);
}

QSize IconButton::sizeHint() const {
    const int side = int(std::ceil(m_spec.size));
    return {side, side};
}

void IconButton::paintLabel(QPainter& painter) {
    const CorvanePalette& palette = environment().palette;
    const QRectF square(0, 0, m_spec.size, m_spec.size);
    // A button laid out at another size fills its whole rectangle, as does one with a fractional
    // size: 28.5 asks for 29 pixels. The radius still follows the spec, so a size of 28 stretched
    // to 40 by 28 keeps 14 and becomes a capsule.
    const QRectF bounds = QRectF(rect()).size() == square.size() ? square : QRectF(rect());
    ShapeImages::paintRounded(painter, bounds, cornerRadius(m_spec), toQColor(fill(m_spec, palette)));
    ShapeImages::paintSymbol(painter, m_spec.systemName, bounds.center(), m_spec.iconSize, QFont::Bold,
                             toQColor(palette.textSecondary));
}

} // namespace corvane
