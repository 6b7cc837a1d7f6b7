#include "results/ShapedLine.h"

#include "results/RunFormats.h"

#include <QPainter>
#include <QTextLine>
#include <QWidget>
#include <cmath>

namespace corvane {

ShapedLine::ShapedLine(const StyledText& runs, const QFont& font, RGBA CorvanePalette::*defaultInk,
                       const CorvanePalette& palette)
    : palette_(palette) {
    QString text = plainText(runs);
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

void ShapedLine::draw(QPainter& painter, const QRect& area) const {
    if (layout_.lineCount() == 0)
        return;
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    layout_.lineAt(0).draw(&painter, area.topLeft());
    painter.restore();
}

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
