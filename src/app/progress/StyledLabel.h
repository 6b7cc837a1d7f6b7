#pragma once

#include "design/CorvanePalette.h"
#include "design/CorvaneType.h"
#include "design/RGBA.h"

#include <QLabel>

namespace corvane {

// A label in the system font at a size and weight, in one colour.
inline QLabel* styledLabel(const QString& text, double size, QFont::Weight weight, const RGBA& colour,
                           QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(CorvaneType::font(size, weight));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, toQColor(colour));
    l->setPalette(p);
    return l;
}

// A one-line label cut with a tail ellipsis at whatever width it is given; it asks for no width itself.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(double size, QFont::Weight weight, const RGBA& colour, QWidget* parent) : QLabel(parent) {
        setFont(CorvaneType::font(size, weight));
        QPalette p = palette();
        p.setColor(QPalette::WindowText, toQColor(colour));
        setPalette(p);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
    }
    void setFullText(const QString& text) {
        m_full = text;
        fit();
    }
    const QString& fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void fit() {
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, contentsRect().width())));
    }

    QString m_full;
};

} // namespace corvane
