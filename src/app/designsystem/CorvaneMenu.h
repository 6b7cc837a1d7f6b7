#pragma once

#include "designsystem/ThemedWidget.h"

#include <QPalette>
#include <QPointer>

class QMenu;

namespace corvane {

// A compact pull-down menu whose whole look is the caller's label widget: no bezel, no border and no
// indicator of its own (a chevron, if wanted, is part of the label). Clicking the label opens the menu of
// entries below it; each entry runs its own action, and the menu keeps no selection. The menu takes its
// label's size. Under a static backdrop only the label is drawn and nothing opens.
// The opened menu is the desktop's own (a QMenu in the application's style), coloured from the view's
// palette so that it reads the same over a light and a dark view: a flat base, the palette's text, and
// the accent behind the highlighted entry. A screen reader meets a menu button named after the label.
class CorvaneMenu : public ThemedWidget {
    Q_OBJECT
public:
    // Takes ownership of `label`. Entries go into menu().
    explicit CorvaneMenu(QWidget* label, QWidget* parent = nullptr);

    // The colours of the opened menu for a palette (all opaque).
    static QPalette menuPalette(const CorvanePalette& palette);

    QMenu* menu() const { return m_menu; }
    QWidget* label() const { return m_label; }
    // Whether a click opens the menu (false under a static backdrop).
    bool opens() const;
    // Opens the menu below the label; returns false when it cannot open.
    Q_INVOKABLE bool popup();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void environmentChanged(const ThemeEnvironment& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_label;
    QMenu* m_menu;
};

} // namespace corvane
