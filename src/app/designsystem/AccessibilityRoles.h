#pragma once

#include <QString>

class QWidget;

namespace corvane {

// How painted components appear to assistive technologies (through Qt's AT-SPI bridge). Each call marks
// the widget; the interfaces are made on demand and read the marks live.

// Decoration (a key cap, the logo tile, the halo): the element reports itself invisible and without
// children, so screen readers pass over it.
void hideFromAccessibility(QWidget* widget);
bool isHiddenFromAccessibility(const QWidget* widget);

// A rich view read as one sentence: exactly one static-text element named `label`, whose own children
// (texts, images) are not exposed.
void speakAs(QWidget* widget, const QString& label);

// A segment of a segmented choice: a button that also reports whether it is the selected one.
void setAccessibleSelected(QWidget* widget, bool selected);

// A button that opens a menu: its press and show-menu actions call the widget's invokable popup(); it
// is named after its accessible name, or the text of the label inside it.
void markMenuButton(QWidget* widget);

} // namespace corvane
