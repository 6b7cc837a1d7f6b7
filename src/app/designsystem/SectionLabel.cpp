/*
 * Shows a one-line label whose stored text differs from the text drawn: shownText() derives the
 * latter, and measuring, painting and the accessible name all go through it.
 */
#include "designsystem/SectionLabel.h"

#include "design/CorvaneType.h"
#include "designsystem/TextImages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace corvane {

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : ThemedWidget(parent), text_(text) {
    setFont(CorvaneType::sectionLabelFont());
    setAccessibleName(shownText());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void SectionLabel::setText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    // Set by hand on each change, because the accessible name is a stored copy and would keep the
    // old text.
    setAccessibleName(shownText());
    updateGeometry();
    update();
}

QString SectionLabel::shownText() const {
    return CorvaneType::sectionLabelText(text_);
}

QSize SectionLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Measures the transformed text, as its width differs from the stored one, and rounds up so a
    // width of 61.2 gets 62 rather than losing its edge.
    return {int(std::ceil(TextImages::advance(font(), shownText()))), int(std::ceil(metrics.height()))};
}

void SectionLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(toQColor(environment().palette.textLabel));
    TextImages::draw(painter, rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

} // namespace corvane
