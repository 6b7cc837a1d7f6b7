/*
 * Paints and assembles the small widgets that result bodies are built from: cards, buttons,
 * symbols, placeholder bars, labels and key badges. Cards, shape buttons and bars all paint
 * through paintShape, which reuses images for curved ends and plain rectangles for a tall middle.
 * These widgets hold palette roles rather than colours and look the theme up from their body while
 * painting, so a theme change needs just a repaint; the chip stores resolved colours and has to
 * refresh them itself. The free functions return unparented widgets or layouts, which the caller
 * must place in a layout to give them an owner.
 */
#include "results/ResultParts.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneType.h"
#include "design/SymbolIcon.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/ActionButtons.h"
#include "designsystem/DevicePixelRatio.h"
#include "designsystem/PixelGrid.h"
#include "designsystem/PressEffect.h"
#include "designsystem/RowBands.h"
#include "designsystem/ShapeImages.h"
#include "designsystem/WindowTimeline.h"
#include "results/ResultBody.h"
#include "results/ResultWording.h"
#include "results/SkeletonPulse.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPainter>
#include <cmath>

namespace corvane {

namespace {

const CorvanePalette& paletteOf(const QWidget* widget) {
    return ResultBody::themeOf(widget).palette;
}

// A negative radius asks for fully rounded ends: a rectangle 20 high gets radius 10.
QPainterPath shape(const QRectF& rect, qreal radius) {
    return continuousRoundedRect(rect, radius < 0 ? rect.height() / 2 : radius);
}

// Fills a shape and strokes its border inside its edge, in place.
void drawShape(QPainter& painter, const QRectF& rect, qreal radius, std::optional<QColor> fill,
               std::optional<QColor> stroke, qreal strokeWidth) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill)
        painter.fillPath(shape(rect, radius), *fill);
    if (stroke) {
        // A pen is centred on its path, so the path moves in by half the stroke to keep the border
        // within the rectangle: a stroke of 1 on radius 16 is drawn 0.5 inside with radius 15.5. A
        // negative radius is passed on unchanged, so it is derived again from the reduced height.
        const qreal inset = strokeWidth / 2;
        painter.setPen(QPen(*stroke, strokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            shape(rect.adjusted(inset, inset, -inset, -inset), radius < 0 ? radius : radius - inset));
    }
    painter.restore();
}

// A tall shape: only its ends are curved (a continuous corner reaches about 1.53 radii along each side), its
// middle is plain rectangles. The height of each end, when there is a plain middle.
std::optional<qreal> curvedEnd(const QRectF& rect, qreal radius) {
    // Two radii leave room beyond the curve's reach. Radius 16 gives ends of 32, so the rectangle
    // must be more than 128 high and at least 64 wide to be split; anything smaller, and any
    // radius of zero or less, is painted whole.
    const qreal end = std::ceil(2 * (radius < 0 ? rect.height() / 2 : radius));
    if (radius <= 0 || rect.height() <= 4 * end || rect.width() < 2 * end)
        return std::nullopt;
    return end;
}

// Fills `area` with `fill`; the pixels a glass card left to it are written at once, with the colour the fill
// gives over the card's there.
void fillOverLeft(QPainter& painter, const QRectF& area, const QColor& fill,
                  const GaussianShadow::LeftMiddle& left) {
    const qreal dpr = devicePixelRatio(painter);
    const std::optional<QPointF> from = devicePoint(painter, area.topLeft(), dpr);
    const std::optional<QPointF> to = devicePoint(painter, area.bottomRight(), dpr);
    // Without device positions for both corners the pixels cannot be matched to the grid, so the
    // area is filled the ordinary way.
    if (!from || !to) {
        painter.fillRect(area, fill);
        return;
    }
    painter.save();
    // Two coordinate systems are in play: the left pixels and the clips are in device pixels,
    // while the area is in logical units. The logical transform is kept so the second loop can
    // return to it.
    const QTransform logical = painter.worldTransform();
    painter.setWorldTransform(pixelGridTransform(painter, {0, 0}, dpr));
    const QColor blended = QColor::fromRgb(GlassSurface::blendOver(left.colour, fill));
    for (const QRect& pixels : left.pixels)
        painter.fillRect(pixels, blended);
    // The rest, by rectangles around them: a clip of one rectangle keeps each fill on the painter's quick
    // path (a clip with a hole would be cut into spans, which Qt hands to its thread pool).
    const QRect around = QRectF(*from, *to).toAlignedRect().adjusted(-2, -2, 2, 2);
    // Each part fills the whole area through its own clip, so fractional edges come out as in one
    // single fill. The clip must be set before the logical transform returns, since it is read in
    // the transform current at that moment.
    for (const QRect& part : QRegion(around).subtracted(left.pixels)) {
        painter.save();
        painter.setClipRect(part, Qt::IntersectClip);
        painter.setWorldTransform(logical);
        painter.fillRect(area, fill);
        painter.restore();
    }
    painter.restore();
}

} // namespace

// Uses the same curvedEnd as paintShape, so both agree on where the plain part starts. A rectangle
// of 400 by 200 with radius 16 and stroke 1 gives x from 1 to 399 and y from 32 to 168, clear of
// the border.
std::optional<QRectF> plainMiddle(const QRectF& rect, qreal radius, qreal strokeWidth) {
    const std::optional<qreal> end = curvedEnd(rect, radius);
    if (!end)
        return std::nullopt;
    return rect.adjusted(strokeWidth, *end, -strokeWidth, -*end);
}

// Its curved ends come from images kept per look (ShapeImages), unless `keep` is false (a colour that
// changes with every frame); a shape taller than its two ends has a middle of plain rectangles, filled in
// bands (RowBands).
void paintShape(QPainter& painter, const QRectF& rect, qreal radius, std::optional<QColor> fill,
                std::optional<QColor> stroke, qreal strokeWidth, bool keep,
                const std::optional<GaussianShadow::LeftMiddle>& left) {
    // Direct painting takes no account of the left pixels, so they may be passed only along with
    // kept images.
    Q_ASSERT(!left || keep);
    if (rect.isEmpty())
        return;
    if (!keep) {
        drawShape(painter, rect, radius, fill, stroke, strokeWidth);
        return;
    }
    // The key holds what drawShape depends on besides the rectangle, which is passed separately.
    // The flags tell a missing colour from one whose value is zero. A new drawing parameter must
    // be added here too, or different looks would share one image.
    QByteArray look;
    {
        QDataStream out(&look, QIODevice::WriteOnly);
        out << radius << strokeWidth << bool(fill) << quint64(fill ? fill->rgba64() : QRgba64())
            << bool(stroke) << quint64(stroke ? stroke->rgba64() : QRgba64());
    }
    const ShapeImages::Painting painting = [&](QPainter& p, const QRectF& r) {
        drawShape(p, r, radius, fill, stroke, strokeWidth);
    };
    const std::optional<qreal> curved = curvedEnd(rect, radius);
    if (!curved) {
        ShapeImages::paint(painter, rect, look, painting);
        return;
    }
    const qreal end = *curved;
    // The ends are painted as the two halves of a short shape, so their drawing does not depend on
    // the full height. With height 200 and ends of 32, that shape is 64 high: its upper half
    // covers 0 to 32, its lower half, placed from 136, covers 168 to 200, and the middle fills the
    // rest.
    const QSizeF ends(rect.width(), 2 * end);
    ShapeImages::paint(painter, QRectF(rect.topLeft(), ends), look, painting, std::pair{0.0, end});
    ShapeImages::paint(painter, QRectF(QPointF(rect.left(), rect.bottom() - 2 * end), ends), look, painting,
                       std::pair{end, 2 * end});
    const QRectF middle = rect.adjusted(0, end, 0, -end);
    if (middle.height() <= 0)
        return;
    RowBands::paint(painter, middle, [&] {
        if (fill && left && !left->pixels.isEmpty())
            fillOverLeft(painter, middle, *fill, *left);
        else if (fill)
            painter.fillRect(middle, *fill);
        // Only the side borders are needed here, as the top and bottom ones belong to the ends.
        // They follow the fill so that they lie over it, the same order as in drawShape.
        if (stroke) {
            painter.fillRect(QRectF(middle.left(), middle.top(), strokeWidth, middle.height()), *stroke);
            painter.fillRect(QRectF(middle.right() - strokeWidth, middle.top(), strokeWidth, middle.height()),
                             *stroke);
        }
    });
}

namespace {

// Reaches the descendants that exist at the time of the call, so a child should be complete before
// it is adopted.
void keepFromMouse(QWidget* widget) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

// A card given its own fill has no border; without one it takes the standard card fill and a
// border of 1.
Card::Look Card::result(std::optional<Role> fill) {
    return Look{fill.value_or(&CorvanePalette::cardFill),
                fill ? std::nullopt : std::optional<Role>(&CorvanePalette::cardStroke),
                1,
                16,
                {16, 14, 16, 14}};
}

Card::Look Card::soft(Role fill) {
    return Look{fill, std::nullopt, 1, 14, {14, 12, 14, 12}};
}

Card::Card(Look look, int spacing, QWidget* parent)
    : QWidget(parent), look_(look), stack_(new QVBoxLayout(this)) {
    stack_->setContentsMargins(look.padding);
    stack_->setSpacing(spacing);
}

// Replaces colours, radius and padding but leaves the spacing and the widgets in the stack as they
// are.
void Card::setLook(Look look) {
    look_ = look;
    stack_->setContentsMargins(look.padding);
    update();
}

// A borderless look counts as stroke 0, whatever its strokeWidth says, so the plain area then
// reaches both sides.
std::optional<QRectF> Card::paneFill() const {
    return plainMiddle(rect(), look_.radius, look_.stroke ? look_.strokeWidth : 0);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const CorvanePalette& palette = paletteOf(this);
    // The role is a pointer to a palette member. For the stroke, the first star belongs to the
    // member access and the second unwraps the optional.
    paintShape(painter, rect(), look_.radius, toQColor(palette.*look_.fill),
               look_.stroke ? std::optional(toQColor(palette.**look_.stroke)) : std::nullopt,
               look_.strokeWidth, true, GlassCard::leftTo(this, painter));
}

// The base is initialised before the members, so it copies the text before text_ takes it over.
// The full spec has to wait for the body, because specFor reads the members.
RoleChip::RoleChip(QString text, Role foreground, Role background, qreal fontSize, QWidget* parent)
    : ChipView(ChipSpec{text}, parent), text_(std::move(text)), foreground_(foreground),
      background_(background), fontSize_(fontSize) {
    setSpec(specFor(environment().palette));
    setAccessibleName(text_);
}

ChipSpec RoleChip::specFor(const CorvanePalette& palette) const {
    return ChipSpec{text_, palette.*foreground_, palette.*background_, fontSize_, FontWeight::semibold};
}

void RoleChip::environmentChanged(const ThemeEnvironment& previous) {
    ChipView::environmentChanged(previous);
    setSpec(specFor(environment().palette));
}

KeyCapView* keyCap(const QString& label) {
    auto* cap = new KeyCapView(KeyCapSpec{label, false, 20, 20, 11});
    cap->setAccessibleName(label);
    return cap;
}

ShapeButton::ShapeButton(Look look, QWidget* parent)
    : QAbstractButton(parent), look_(look), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(look.padding);
    row_->setSpacing(6);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    PressEffect::install(this);
}

// Makes presses over the child land on the button beneath it; a widget added to the row should be
// adopted as well.
void ShapeButton::adopt(QWidget* child) {
    keepFromMouse(child);
}

// The minimum only raises the height: a row 16 high with a minimum of 30 asks for 30, and with 0
// it stays at 16.
QSize ShapeButton::sizeHint() const {
    QSize hint = row_->sizeHint();
    hint.setHeight(std::max(hint.height(), look_.minHeight));
    return hint;
}

void ShapeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const CorvanePalette& palette = paletteOf(this);
    paintShape(painter, rect(), look_.radius,
               look_.fill ? std::optional(toQColor(palette.**look_.fill)) : std::nullopt,
               look_.stroke ? std::optional(toQColor(palette.**look_.stroke)) : std::nullopt,
               look_.strokeWidth);
}

SymbolView::SymbolView(QString name, qreal pointSize, QFont::Weight weight, Role colour, QSize box,
                       QWidget* parent)
    : QWidget(parent), name_(std::move(name)), pointSize_(pointSize), weight_(weight), colour_(colour) {
    setFixedSize(box);
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paint(painter, name_, QRectF(rect()).center(), pointSize_, weight_,
                      toQColor(paletteOf(this).*colour_));
}

SkeletonBar::SkeletonBar(qreal widthFraction, int height, QWidget* parent)
    : QWidget(parent), fraction_(widthFraction) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    hideFromAccessibility(this);
}

void SkeletonBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Kept from the first showing, so hiding and showing the bar again does not restart its pulse.
    if (!shownAt_)
        shownAt_ = ResultBody::themeOf(this).now();
}

void SkeletonBar::paintEvent(QPaintEvent*) {
    const ThemeEnvironment& theme = ResultBody::themeOf(this);
    const double elapsed = shownAt_ ? theme.now() - *shownAt_ : 0;
    const RGBA fill = SkeletonPulse::fill(theme.palette.skeletonFill, theme.palette.skeletonShine, elapsed,
                                          theme.animates());
    QPainter painter(this);
    // While animating, the colour changes between frames and kept images would pile up unused, so
    // they are kept only when motion is off.
    paintShape(painter, QRectF(0, 0, width() * fraction_, height()), 7, toQColor(fill), std::nullopt, 0,
               !theme.animates());
    // Each painting asks for the next frame, which keeps the pulse running; with motion off no
    // frame is requested and the bar stays still.
    if (theme.animates())
        WindowTimeline::of(this)->requestFrame(this, WindowTimeline::loopInterval);
}

RunText* textView(const QString& text, qreal size, QFont::Weight weight, Role colour, QWidget* parent) {
    return new RunText({StyledRun::plain(text)}, CorvaneType::font(size, weight), colour, parent);
}

RunText* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new RunText({StyledRun::plain(CorvaneType::sectionLabelText(text))},
                              CorvaneType::sectionLabelFont(), &CorvanePalette::textLabel, parent);
    // The label text is transformed for display, so the untransformed title is what assistive
    // technology reads.
    label->setAccessibleName(text);
    return label;
}

// Margins are cleared because a new Qt layout otherwise takes them from the style when it is set
// on a widget.
QHBoxLayout* hbox(int spacing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

QVBoxLayout* vbox(int spacing) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

void addWithTopPadding(QBoxLayout* layout, QWidget* widget, int padding) {
    if (padding > 0)
        layout->addSpacing(padding);
    layout->addWidget(widget);
}

QWidget* sectionHeader(const QString& title, const QString& key, const QString& hint) {
    auto* header = new QWidget;
    auto* row = hbox(6);
    row->setContentsMargins(0, 18, 0, 8);
    header->setLayout(row);
    row->addWidget(sectionLabel(title));
    row->addStretch(1);
    // The hint depends on the key: without a key it is not shown, even if given.
    if (!key.isEmpty()) {
        auto* keyHint = hbox(5);
        keyHint->addWidget(keyCap(key));
        keyHint->addWidget(textView(hint, 12, FontWeight::regular, &CorvanePalette::textMuted));
        row->addLayout(keyHint);
    }
    return header;
}

QWidget* skeletonBlock(std::initializer_list<qreal> fractions, int barHeight, int spacing, QMargins margins) {
    auto* block = new QWidget;
    auto* column = vbox(spacing);
    column->setContentsMargins(margins);
    block->setLayout(column);
    for (qreal fraction : fractions)
        column->addWidget(new SkeletonBar(fraction, barHeight));
    return block;
}

QWidget* skeletonCard(const QString& caption) {
    auto* card = new Card(Card::soft(), 10);
    for (const auto [fraction, height] : {std::pair{0.38, 14}, std::pair{0.7, 12}, std::pair{0.92, 10}})
        card->stack()->addWidget(new SkeletonBar(fraction, height));
    // The caption is not drawn, and the bars are hidden from accessibility, so this name is what
    // announces the wait.
    card->setAccessibleName(caption);
    return card;
}

// Gives null for a status without wording, so callers must check before adding it. Two statuses
// are plain text and drop onAdd; the remaining one with text is a button that calls it.
QWidget* reviewStatusLink(RuleStatus::Review review, std::function<void()> onAdd) {
    const std::optional<QString> text = ResultWording::reviewLinkText(review);
    if (!text)
        return nullptr;
    constexpr qreal size = 11.5;
    if (review == RuleStatus::Review::inReviews) {
        RunText* in = textView(*text, size, FontWeight::semibold, &CorvanePalette::successText);
        in->setSingleLine(true);
        return in;
    }
    if (review == RuleStatus::Review::joinsWhenUsed) {
        RunText* joins = textView(*text, size, FontWeight::semibold, &CorvanePalette::accentTintText);
        joins->setSingleLine(true);
        joins->setToolTip(
            QStringLiteral("Faute répétée : sa carte est créée quand tu utilises cette correction."));
        return joins;
    }
    // With no fill, border, padding or minimum height, the button takes the size of its label and
    // looks like a link.
    auto* button = new ShapeButton({std::nullopt, std::nullopt, 1, 8, {0, 0, 0, 0}, 0});
    auto* label = textView(*text, size, FontWeight::semibold, &CorvanePalette::accentTintText);
    label->setSingleLine(true);
    button->row()->addWidget(label);
    button->adopt(label);
    button->setAccessibleName(*text);
    // The button is also the connection's context, so the stored callback goes away with it. onAdd
    // must hold a function, as it is called without a test.
    QObject::connect(button, &QAbstractButton::clicked, button, [onAdd = std::move(onAdd)] { onAdd(); });
    return button;
}

} // namespace corvane

namespace corvane {

QAbstractButton* secondaryButton(const QString& title, int height, qreal radius, qreal fontSize,
                                 int horizontalPadding) {
    auto* button =
        new SecondaryActionButton(ActionButtonSpec{title, std::nullopt, qreal(height), radius, fontSize,
                                                   QFont::DemiBold, qreal(horizontalPadding), false});
    button->setAccessibleName(title);
    return button;
}

ShapeButton* inkButton(const QString& title, int height, const QString& keyHint) {
    auto* button =
        new ShapeButton({&CorvanePalette::inkButtonFill, std::nullopt, 1, 12, {12, 0, 12, 0}, height});
    auto* label = textView(title, 13, FontWeight::semibold, &CorvanePalette::inkButtonText);
    label->setSingleLine(true);
    button->row()->addWidget(label, 0, Qt::AlignVCenter);
    // The badge is adopted like the label, so a click on the key also presses the button. The
    // wider gap applies only when there is a badge.
    if (!keyHint.isEmpty()) {
        button->row()->setSpacing(8);
        auto* key = new InkKeyBadge(keyHint);
        button->row()->addWidget(key, 0, Qt::AlignVCenter);
        button->adopt(key);
    }
    button->adopt(label);
    button->setFixedHeight(height);
    button->setAccessibleName(title);
    return button;
}

// The size is fixed from the same font that paintEvent uses. A text 9.3 wide needs 17.3 and gets
// the minimum of 20; one 30.2 wide needs 38.2 and is rounded up to 39.
InkKeyBadge::InkKeyBadge(const QString& key, QWidget* parent) : QWidget(parent), key_(key) {
    hideFromAccessibility(this);
    const QFontMetricsF metrics(font());
    setFixedSize(int(std::ceil(std::max(20.0, metrics.horizontalAdvance(key_) + 8))),
                 int(std::ceil(std::max(20.0, metrics.height()))));
}

QFont InkKeyBadge::font() const {
    return CorvaneType::font(11, FontWeight::semibold);
}

void InkKeyBadge::paintEvent(QPaintEvent*) {
    const CorvanePalette& palette = paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor plate = toQColor(palette.inkButtonText);
    // Scales the colour's own opacity rather than replacing it: an opaque text colour gives a
    // plate at 0.22, a half-transparent one 0.11.
    plate.setAlphaF(plate.alphaF() * 0.22);
    painter.fillPath(continuousRoundedRect(QRectF(rect()), 6), plate);
    painter.setFont(font());
    painter.setPen(toQColor(palette.inkButtonText));
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, key_);
}

// The fixed spacing holds the minimum when room is short, and the stretch takes up what is left
// over.
void addFlexibleSpace(QBoxLayout* layout, int minimum) {
    layout->addSpacing(minimum);
    layout->addStretch(1);
}

} // namespace corvane
