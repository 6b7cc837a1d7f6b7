#include "results/RunText.h"

#include "design/CorvaneType.h"
#include "results/ResultBody.h"

#include <QEvent>
#include <QPainter>
#include <QTextLine>
#include <cmath>

namespace corvane {

RunText::RunText(QWidget* parent) : QWidget(parent), font_(CorvaneType::font(CorvaneType::body)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

RunText::RunText(StyledText runs, QFont font, RGBA CorvanePalette::*defaultInk, QWidget* parent)
    : QWidget(parent), runs_(std::move(runs)), font_(std::move(font)), defaultInk_(defaultInk) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void RunText::invalidate() {
    laid_ = Laid{};
    formatsValid_ = false;
    updateGeometry();
    update();
}

void RunText::setRuns(StyledText runs) {
    if (runs == runs_)
        return;
    runs_ = std::move(runs);
    invalidate();
}

void RunText::setPlain(const QString& text) {
    setRuns({StyledRun::plain(text)});
}

void RunText::setTextFont(const QFont& font) {
    font_ = font;
    invalidate();
}

void RunText::setDefaultInk(RGBA CorvanePalette::*role) {
    defaultInk_ = role;
    invalidate();
}

void RunText::setLineSpacing(qreal spacing) {
    lineSpacing_ = spacing;
    invalidate();
}

void RunText::setSingleLine(bool singleLine) {
    singleLine_ = singleLine;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(!singleLine);
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    invalidate();
}

void RunText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    invalidate();
}

void RunText::setSpoken(const QString& spoken) {
    setAccessibleName(spoken);
}

void RunText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        invalidate();
    QWidget::changeEvent(event);
}

const RunText::Laid& RunText::laidOut(qreal width) const {
    const CorvanePalette& palette = ResultBody::themeOf(this).palette;
    if (formatsValid_ && laid_.layout && laid_.width == width && laidPalette_ == palette)
        return laid_;
    QString text;
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(runs_.size());
    for (const StyledRun& run : runs_) {
        QTextLayout::FormatRange range;
        range.start = int(text.size());
        range.length = int(run.text.size());
        text += run.text;
        range.format.setForeground(run.foreground ? inkColour(*run.foreground, palette)
                                                  : toQColor(palette.*defaultInk_));
        if (run.background)
            range.format.setBackground(fillColour(*run.background, palette));
        if (run.bold)
            range.format.setFontWeight(QFont::Bold);
        switch (run.line) {
        case RunLine::none:
            break;
        case RunLine::strike:
            range.format.setFontStrikeOut(true);
            break;
        case RunLine::underline:
        case RunLine::dottedUnderline:
            range.format.setUnderlineStyle(run.line == RunLine::underline ? QTextCharFormat::SingleUnderline
                                                                          : QTextCharFormat::DotLine);
            range.format.setUnderlineColor(inkColour(run.lineInk, palette));
            break;
        }
        formats.append(range);
    }
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);

    laid_.layout = std::make_unique<QTextLayout>(text, font_);
    laid_.layout->setCacheEnabled(true);
    QTextOption option;
    option.setAlignment(alignment_);
    option.setWrapMode(singleLine_ ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid_.layout->setTextOption(option);
    laid_.layout->setFormats(formats);
    laid_.layout->beginLayout();
    qreal y = 0;
    qreal natural = 0;
    for (QTextLine line = laid_.layout->createLine(); line.isValid(); line = laid_.layout->createLine()) {
        line.setLineWidth(singleLine_ ? qreal(QWIDGETSIZE_MAX) : width);
        line.setPosition(QPointF(0, y));
        natural = std::max(natural, line.naturalTextWidth());
        y += line.height() + lineSpacing_;
        if (singleLine_)
            break;
    }
    laid_.layout->endLayout();
    laid_.width = width;
    laid_.height = runs_.isEmpty() || text.isEmpty() ? QFontMetricsF(font_).height() : y - lineSpacing_;
    laid_.naturalWidth = natural;
    laidPalette_ = palette;
    formatsValid_ = true;
    return laid_;
}

int RunText::heightForWidth(int width) const {
    return int(std::ceil(laidOut(width).height));
}

QSize RunText::sizeHint() const {
    // The ideal size: the text on as few lines as its explicit breaks allow.
    const Laid& natural = laidOut(QWIDGETSIZE_MAX);
    const int w = int(std::ceil(natural.naturalWidth));
    return {w, singleLine_ ? int(std::ceil(natural.height)) : heightForWidth(std::max(w, 1))};
}

QSize RunText::minimumSizeHint() const {
    return {0, singleLine_ ? sizeHint().height() : 0};
}

void RunText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Laid& laid = laidOut(width());
    if (singleLine_)
        painter.setClipRect(rect()); // a row cut to one line: the end is clipped
    laid.layout->draw(&painter, QPointF(0, 0));
}

} // namespace corvane
