#include "results/ResultParts.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneType.h"
#include "design/SymbolIcon.h"
#include "results/ResultBody.h"
#include "results/ResultWording.h"

#include <QPainter>
#include <cmath>

namespace corvane {

namespace {

const CorvanePalette& paletteOf(const QWidget* widget) {
    return ResultBody::themeOf(widget).palette;
}

QPainterPath shape(const QRectF& rect, qreal radius) {
    return continuousRoundedRect(rect, radius < 0 ? rect.height() / 2 : radius);
}

// Fills a shape and strokes its border inside its edge.
void paintShape(QPainter& painter, const QRectF& rect, qreal radius, std::optional<QColor> fill,
                std::optional<QColor> stroke, qreal strokeWidth) {
    painter.setRenderHint(QPainter::Antialiasing);
    if (fill)
        painter.fillPath(shape(rect, radius), *fill);
    if (stroke) {
        const qreal inset = strokeWidth / 2;
        painter.setPen(QPen(*stroke, strokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            shape(rect.adjusted(inset, inset, -inset, -inset), radius < 0 ? radius : radius - inset));
    }
}

void keepFromMouse(QWidget* widget) {
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace

Card::Look Card::result(Role fill) {
    return Look{fill, &CorvanePalette::cardStroke, 1, 16, {16, 14, 16, 14}};
}

Card::Look Card::soft(Role fill) {
    return Look{fill, std::nullopt, 1, 14, {14, 12, 14, 12}};
}

Card::Card(Look look, int spacing, QWidget* parent)
    : QWidget(parent), look_(look), stack_(new QVBoxLayout(this)) {
    stack_->setContentsMargins(look.padding);
    stack_->setSpacing(spacing);
}

void Card::setLook(Look look) {
    look_ = look;
    stack_->setContentsMargins(look.padding);
    update();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const CorvanePalette& palette = paletteOf(this);
    paintShape(painter, rect(), look_.radius, toQColor(palette.*look_.fill),
               look_.stroke ? std::optional(toQColor(palette.**look_.stroke)) : std::nullopt,
               look_.strokeWidth);
}

Chip::Chip(QString text, Role foreground, Role background, qreal fontSize, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), foreground_(foreground), background_(background),
      font_(CorvaneType::font(fontSize, FontWeight::semibold)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

QSize Chip::sizeHint() const {
    const QFontMetricsF metrics(font_);
    return {int(std::ceil(metrics.horizontalAdvance(text_) + 16)), int(std::ceil(metrics.height() + 6))};
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const CorvanePalette& palette = paletteOf(this);
    paintShape(painter, rect(), -1, toQColor(palette.*background_), std::nullopt, 0);
    painter.setFont(font_);
    painter.setPen(toQColor(palette.*foreground_));
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

KeyCap::KeyCap(QString label, qreal height, qreal minWidth, qreal fontSize, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), height_(height), minWidth_(minWidth),
      font_(CorvaneType::font(fontSize, FontWeight::semibold)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label_);
}

QSize KeyCap::sizeHint() const {
    const qreal text = QFontMetricsF(font_).horizontalAdvance(label_) + 10;
    return {int(std::ceil(std::max(minWidth_, text))), int(std::ceil(height_))};
}

void KeyCap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const CorvanePalette& palette = paletteOf(this);
    paintShape(painter, rect(), 6, toQColor(palette.keyFill), toQColor(palette.keyStroke), 1);
    painter.setFont(font_);
    painter.setPen(toQColor(palette.keyText));
    painter.drawText(rect(), Qt::AlignCenter, label_);
}

ShapeButton::ShapeButton(Look look, QWidget* parent)
    : QAbstractButton(parent), look_(look), row_(new QHBoxLayout(this)) {
    row_->setContentsMargins(look.padding);
    row_->setSpacing(6);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void ShapeButton::adopt(QWidget* child) {
    keepFromMouse(child);
}

QSize ShapeButton::sizeHint() const {
    QSize hint = row_->sizeHint();
    hint.setHeight(std::max(hint.height(), look_.minHeight));
    return hint;
}

void ShapeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const CorvanePalette& palette = paletteOf(this);
    if (isDown())
        painter.setOpacity(0.9);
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
}

void SkeletonBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF bar(0, 0, width() * fraction_, height());
    paintShape(painter, bar, std::min<qreal>(6, height() / 2.0), toQColor(paletteOf(this).skeletonFill),
               std::nullopt, 0);
}

RunText* textView(const QString& text, qreal size, QFont::Weight weight, Role colour, QWidget* parent) {
    return new RunText({StyledRun::plain(text)}, CorvaneType::font(size, weight), colour, parent);
}

RunText* sectionLabel(const QString& text, QWidget* parent) {
    auto* label = new RunText({StyledRun::plain(CorvaneType::sectionLabelText(text))},
                              CorvaneType::sectionLabelFont(), &CorvanePalette::textLabel, parent);
    label->setAccessibleName(text);
    return label;
}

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
    if (!key.isEmpty()) {
        row->addWidget(new KeyCap(key));
        row->addWidget(textView(hint, 12, FontWeight::regular, &CorvanePalette::textMuted));
    }
    return header;
}

QWidget* skeletonCard(const QString& caption) {
    auto* card = new Card(Card::soft(), 10);
    for (qreal fraction : {0.9, 0.75, 0.45})
        card->stack()->addWidget(new SkeletonBar(fraction, 10));
    card->setAccessibleName(caption);
    return card;
}

QWidget* reviewStatusLink(RuleStatus::Review review, std::function<void()> onAdd) {
    const std::optional<QString> text = ResultWording::reviewLinkText(review);
    if (!text)
        return nullptr;
    if (review != RuleStatus::Review::available)
        return textView(*text, 12, FontWeight::semibold, &CorvanePalette::accentTintText);
    auto* button = new ShapeButton({std::nullopt, std::nullopt, 1, 8, {0, 0, 0, 0}, 0});
    auto* label = textView(*text, 12, FontWeight::semibold, &CorvanePalette::accentTintText);
    label->setSingleLine(true);
    button->row()->addWidget(label);
    button->adopt(label);
    button->setAccessibleName(*text);
    QObject::connect(button, &QAbstractButton::clicked, button, [onAdd = std::move(onAdd)] { onAdd(); });
    return button;
}

} // namespace corvane
