/*
 * Draws a still of a sentence corrected in place: the widget paints the card, its header and the
 * corrected sentence, and a child overlay draws the animation above them. The overlay is built
 * from the differences between the two sentences, each change located by measuring text with the
 * same font the painting uses. Both sides count from the same origin, just under the separator, so
 * the marks sit on the words as long as the insets, font and line height stay shared.
 */
#include "snapshot/ReplacementDemo.h"

#include "design/CorvanePalette.h"
#include "design/CorvaneType.h"
#include "design/CorvaneWindowPalette.h"
#include "kit/diff/ReplacementPlan.h"
#include "panel/ReplacementOverlay.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace corvane {

namespace {

constexpr double headerInset = 18;
constexpr double headerSpacing = 8;
constexpr double headerFontSize = 13;
constexpr double textFontSize = 22;
constexpr double cardRadius = 20;
constexpr double cardOpacity = 0.92;

const QString& recipient() {
    static const QString text = QString::fromUtf8("Message à Nelja Ostrand");
    return text;
}

const QString& application() {
    static const QString text = QString::fromUtf8("· Mail");
    return text;
}

// The sum is rounded up, not its parts, so the text block and the change frames get the same
// whole-number height.
double lineHeight(const QFont& font) {
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
}

} // namespace

ReplacementDemo::ReplacementDemo(double time, QWidget* parent) : ThemedWidget(parent), m_time(time) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Builds the first overlay; until this call m_overlay is null and the card would show the
    // sentence alone.
    environmentChanged(environment());
}

QFont ReplacementDemo::font() {
    return CorvaneType::font(textFontSize);
}

const QString& ReplacementDemo::oldText() {
    static const QString text =
        QStringLiteral("Yesterday I goed to the meating and we discussed about the budget.");
    return text;
}

const QString& ReplacementDemo::newText() {
    static const QString text =
        QStringLiteral("Yesterday I went to the meeting and we discussed the budget.");
    return text;
}

// Measures the text before the range for the offset and the range itself for the width. For
// location 12 and length 4 in the old sentence, the width of "Yesterday I " plus 22 is the left
// edge and the width of "goed" is the frame's width.
std::optional<QRectF> ReplacementDemo::frame(TextRange range, const QString& text, const QFont& font) {
    if (range.length <= 0)
        return std::nullopt;
    const QFontMetricsF metrics(font);
    const double prefix = metrics.horizontalAdvance(text.left(range.location));
    const double word = metrics.horizontalAdvance(text.mid(range.location, range.length));
    return QRectF(prefix + textInset, textTop, word, lineHeight(font));
}

QSizeF ReplacementDemo::textBlock() const {
    const QFont text = font();
    return {QFontMetricsF(text).horizontalAdvance(newText()) + 2 * textInset, lineHeight(text) + 2 * textTop};
}

QSize ReplacementDemo::sizeHint() const {
    const QFontMetricsF bold(CorvaneType::font(headerFontSize, QFont::DemiBold));
    const QFontMetricsF regular(CorvaneType::font(headerFontSize));
    const double header = headerInset + bold.horizontalAdvance(recipient()) + headerSpacing +
                          regular.horizontalAdvance(application()) + headerInset;
    const QSizeF block = textBlock();
    // The 1 is the separator's row. With a line height of 27 the card is 42 + 1 + 27 + 2 * 30 =
    // 130 high.
    return QSizeF(std::max(header, block.width()), headerHeight + 1 + block.height()).toSize();
}

void ReplacementDemo::environmentChanged(const ThemeEnvironment&) {
    // On the first call this deletes a null pointer, which does nothing; later it removes the
    // previous overlay before another takes its place.
    delete m_overlay;
    const QList<ReplacementChange> changes = ReplacementPlan::changes(oldText(), newText());
    QList<std::optional<QRectF>> oldFrames, newFrames;
    const QFont text = font();
    for (const ReplacementChange& change : changes) {
        // Both lists get one entry per change, an empty one where a range is empty, so index i
        // means the same change in all three lists.
        oldFrames.append(frame(change.oldRange, oldText(), text));
        newFrames.append(frame(change.newRange, newText(), text));
    }
    // Started `time` seconds before the environment's now, so the picture is the frame at `time`.
    m_overlay = makeReplacementOverlayView(ReplacementScene(changes, oldFrames, newFrames), QPointF(0, 0),
                                           environment().now() - m_time, this);
    // The aligned rectangle grows outwards to whole pixels, so a fractional text width is not cut
    // at the right edge.
    m_overlay->setGeometry(QRectF(QPointF(0, headerHeight + 1), textBlock()).toAlignedRect());
    // A child created after its parent became visible stays hidden until it is shown.
    m_overlay->show();
}

void ReplacementDemo::paintEvent(QPaintEvent*) {
    const CorvanePalette& palette = CorvanePalette::givre();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor card(Qt::white);
    card.setAlphaF(cardOpacity);
    painter.setBrush(card);
    painter.drawRoundedRect(QRectF(rect()), cardRadius, cardRadius);

    const QFont bold = CorvaneType::font(headerFontSize, QFont::DemiBold);
    const QFont regular = CorvaneType::font(headerFontSize);
    const QRectF header(headerInset, 0, width() - 2 * headerInset, headerHeight);
    painter.setFont(bold);
    painter.setPen(toQColor(palette.textBody));
    painter.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, recipient());
    painter.setFont(regular);
    painter.setPen(toQColor(palette.textMuted));
    painter.drawText(
        header.adjusted(QFontMetricsF(bold).horizontalAdvance(recipient()) + headerSpacing, 0, 0, 0),
        Qt::AlignLeft | Qt::AlignVCenter, application());

    painter.fillRect(QRectF(0, headerHeight, width(), 1), toQColor(CorvaneWindowPalette::rowSeparator));

    const QFont text = font();
    painter.setFont(text);
    painter.setPen(toQColor(palette.textPrimary));
    const QFontMetricsF metrics(text);
    // The point is the baseline, hence the ascent: the line's top is at 42 + 1 + 30 = 73, where
    // the overlay's frames also start.
    painter.drawText(QPointF(textInset, headerHeight + 1 + textTop + metrics.ascent()), newText());
}

} // namespace corvane
