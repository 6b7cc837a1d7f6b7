/*
 * Text is shaped in the constructor, rasterised on the first draw that lands on whole device
 * pixels, and copied from that image afterwards; other draws paint the glyphs directly. The cache
 * hands out shared lines keyed by runs, font and ink. The palette is not part of the key, so
 * startBuild() must be given the build's palette before line() is called; it also decides which
 * entries survive.
 */
#include "results/ShapedLine.h"

#include "designsystem/PixelGrid.h"
#include "results/RunFormats.h"

#include <QPainter>
#include <QTextLine>
#include <QWidget>
#include <cmath>

namespace corvane {

namespace {
constexpr int margin = 4;
}

ShapedLine::ShapedLine(const StyledText& runs, const QFont& font, RGBA CorvanePalette::*defaultInk,
                       const CorvanePalette& palette)
    : palette_(palette) {
    QString text = plainText(runs);
    // One character replaces one, so the format ranges made from the runs still fit. The layout
    // breaks at the separator and a single line is created below: "a\nb" shows "a".
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout_.setText(text);
    layout_.setFont(font);
    layout_.setCacheEnabled(true);
    QTextOption option;
    option.setAlignment(Qt::AlignLeading);
    option.setWrapMode(QTextOption::NoWrap);
    layout_.setTextOption(option);
    layout_.setFormats(runFormats(runs, palette, defaultInk));
    layout_.beginLayout();
    qreal natural = 0;
    // The font's height stands for an empty text, so its size keeps a row height with a width of
    // 0.
    qreal height = QFontMetricsF(font).height();
    if (QTextLine line = layout_.createLine(); line.isValid()) {
        line.setLineWidth(qreal(QWIDGETSIZE_MAX));
        line.setPosition(QPointF(0, 0));
        natural = line.naturalTextWidth();
        if (!text.isEmpty())
            height = line.height();
    }
    layout_.endLayout();
    size_ = QSize(int(std::ceil(natural)), int(std::ceil(height)));
}

void ShapedLine::drawText(QPainter& painter, QPointF at) const {
    if (layout_.lineCount() > 0)
        layout_.lineAt(0).draw(&painter, at);
}

void ShapedLine::draw(QPainter& painter, const QRect& area) const {
    const std::optional<qreal> pixelScale = wholePixelScale(painter);
    const qreal scale = pixelScale.value_or(0);
    // With a scale of 1.5, x = 10 falls on device pixel 15 and passes; x = 11 falls on 16.5, where
    // a copied image would blur.
    const bool onPixels =
        pixelScale && std::fmod(area.x() * scale, 1.0) == 0 && std::fmod(area.y() * scale, 1.0) == 0;
    if (!onPixels || size_.isEmpty()) {
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
        drawText(painter, area.topLeft());
        painter.restore();
        return;
    }
    if (drawn_.isNull() || drawn_.devicePixelRatio() != scale) {
        // Glyphs may reach a little past the advance and the line box (italic ends, accents): room for them.
        const QRect bounds(-margin, -margin, size_.width() + 2 * margin, size_.height() + 2 * margin);
        drawn_ = QImage((bounds.size() * scale), QImage::Format_ARGB32_Premultiplied);
        drawn_.setDevicePixelRatio(scale);
        drawn_.fill(Qt::transparent);
        QPainter image(&drawn_);
        image.setRenderHint(QPainter::TextAntialiasing);
        drawText(image, QPointF(margin, margin));
    }
    const QRect shown =
        QRect(area.topLeft() - QPoint(margin, margin), drawn_.deviceIndependentSize().toSize())
            .intersected(area);
    if (shown.isEmpty())
        return;
    // The image starts 4 points before the text on both axes. For an area at (10, 20) narrower
    // than the line, `shown` starts at (10, 20) and `from` is (4, 4), which is (8, 8) in image
    // pixels at scale 2.
    const QPoint from = shown.topLeft() - area.topLeft() + QPoint(margin, margin);
    painter.drawImage(QRectF(shown), drawn_, QRectF(QPointF(from) * scale, QSizeF(shown.size()) * scale));
}

// Ink and fills are left out: keys that differ only there share a hash and are told apart by
// operator==.
size_t qHash(const ShapedLineCache::Key& key, size_t seed) {
    size_t hash = qHash(key.font, seed);
    for (const StyledRun& run : key.runs)
        hash = qHashMulti(hash, run.text, run.bold, int(run.line));
    return hash;
}

void ShapedLineCache::startBuild(const CorvanePalette& palette) {
    if (!(palette == palette_)) {
        lines_.clear();
        palette_ = palette;
    }
    // Must run before the increment: after build 5, entries marked 5 stay and those marked 4 go.
    // Rows holding a removed line keep it alive through their shared pointer.
    lines_.removeIf([this](const auto& entry) { return entry.value().build < build_; });
    ++build_;
}

std::shared_ptr<const ShapedLine> ShapedLineCache::line(const StyledText& runs, const QFont& font,
                                                        RGBA CorvanePalette::*defaultInk) {
    Entry& entry = lines_[Key{runs, font.key(), defaultInk}];
    if (!entry.line)
        entry.line = std::make_shared<const ShapedLine>(runs, font, defaultInk, palette_);
    entry.build = build_;
    return entry.line;
}

} // namespace corvane
