/*
 * Copies a palette role into the label's own WindowText colour and leaves the painting to QLabel.
 * The copy is renewed when the role or the environment changes, and a new parent can bring a new
 * environment.
 */
#include "designsystem/ThemedLabel.h"

#include <QEvent>

namespace corvane {

ThemedLabel::ThemedLabel(const QString& text, RGBA CorvanePalette::*colour, QWidget* parent)
    : QLabel(text, parent), ThemeReceiver(this), m_colour(colour) {
    applyColour();
}

void ThemedLabel::setColourRole(RGBA CorvanePalette::*colour) {
    m_colour = colour;
    applyColour();
}

bool ThemedLabel::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        inheritEnvironment();
    return QLabel::event(event);
}

void ThemedLabel::environmentChanged(const ThemeEnvironment&) {
    applyColour();
}

void ThemedLabel::applyColour() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, toQColor(environment().palette.*m_colour));
    setPalette(p);
}

} // namespace corvane
