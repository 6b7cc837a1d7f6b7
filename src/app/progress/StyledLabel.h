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

} // namespace corvane
