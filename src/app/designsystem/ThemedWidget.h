#pragma once

#include "design/ThemeEnvironment.h"

#include <QWidget>

namespace corvane {

// A widget that draws with the ThemeEnvironment its window's host hands down. A host sets the environment
// once on its root with setThemeEnvironment(); every themed widget below it receives the same value, and
// a themed widget added later takes the environment of its nearest themed ancestor. Handing down an equal
// value is no change; a different one repaints and calls environmentChanged().
// Threads: GUI thread.
class ThemedWidget : public QWidget {
    Q_OBJECT
public:
    explicit ThemedWidget(QWidget* parent = nullptr);

    const ThemeEnvironment& environment() const { return m_environment; }
    // Sets this widget's environment only; setThemeEnvironment() reaches the whole subtree.
    void setEnvironment(const ThemeEnvironment& environment);

protected:
    // Called after a real change, before the repaint; the default does nothing.
    virtual void environmentChanged(const ThemeEnvironment& previous);
    bool event(QEvent* event) override;

private:
    ThemeEnvironment m_environment;
};

// Hands `environment` down to `root` and every themed widget inside it.
void setThemeEnvironment(QWidget* root, const ThemeEnvironment& environment);

} // namespace corvane
