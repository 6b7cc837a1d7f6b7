#pragma once

#include "design/ThemeEnvironment.h"

#include <QAbstractButton>
#include <QWidget>

namespace corvane {

// What every themed component holds: the ThemeEnvironment its window's host hands down. A host sets the
// environment once on its root with setThemeEnvironment(); every themed widget below it receives the same
// value, and a themed widget added later takes the environment of its nearest themed ancestor. Handing
// down an equal value is no change; a different one calls environmentChanged() and repaints.
// Threads: GUI thread.
class ThemeReceiver {
public:
    explicit ThemeReceiver(QWidget* self);
    virtual ~ThemeReceiver() = default;

    const ThemeEnvironment& environment() const { return m_environment; }
    // Sets this widget's environment only; setThemeEnvironment() reaches the whole subtree.
    void setEnvironment(const ThemeEnvironment& environment);

protected:
    // Called after a real change, before the repaint; the default does nothing.
    virtual void environmentChanged(const ThemeEnvironment& previous);
    // Takes the nearest themed ancestor's environment (call on QEvent::ParentChange).
    void inheritEnvironment();

private:
    QWidget* m_self;
    ThemeEnvironment m_environment;
};

// The environment of `widget` when it is themed, else of its nearest themed ancestor, else the default.
const ThemeEnvironment& nearestEnvironment(const QWidget* widget);

// Hands `environment` down to `root` and every themed widget inside it.
void setThemeEnvironment(QWidget* root, const ThemeEnvironment& environment);

// A plain themed widget.
class ThemedWidget : public QWidget, public ThemeReceiver {
    Q_OBJECT
public:
    explicit ThemedWidget(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};

// A themed clickable control: keyboard focus, click and accessibility come from QAbstractButton.
class ThemedButton : public QAbstractButton, public ThemeReceiver {
    Q_OBJECT
public:
    explicit ThemedButton(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};

} // namespace corvane
