#pragma once

#include "designsystem/ThemedWidget.h"

#include <QLabel>

namespace corvane {

// A plain label whose text takes its colour from a role of the palette handed down to it, so that it
// follows a change of palette like the painted components around it.
// Threads: GUI thread.
class ThemedLabel : public QLabel, public ThemeReceiver {
    Q_OBJECT
public:
    ThemedLabel(const QString& text, RGBA CorvanePalette::*colour, QWidget* parent = nullptr);

    void setColourRole(RGBA CorvanePalette::*colour);
    RGBA CorvanePalette::*colourRole() const { return m_colour; }

protected:
    bool event(QEvent* event) override;
    void environmentChanged(const ThemeEnvironment& previous) override;

private:
    void applyColour();

    RGBA CorvanePalette::*m_colour;
};

} // namespace corvane
