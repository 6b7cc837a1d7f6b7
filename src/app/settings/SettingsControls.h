#pragma once

#include "design/MotionTiming.h"
#include "design/RGBA.h"
#include "designsystem/ThemedWidget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QList>
#include <QVariant>
#include <QWidget>
#include <utility>

class QLayout;
class QVBoxLayout;
class QHBoxLayout;

namespace corvane {

class CorvaneMenu;

// The small controls of the settings window, always in the light look: texts take givre's roles, surfaces
// the window palette. None keeps a value of its own beyond what it shows: each reports a user action
// through a signal and is told the setting's value back, so a change made elsewhere moves it too.
// Threads: GUI thread.

// A text label of the settings window: the light palette's role colour, Inter at the given size.
QLabel* settingsLabel(const QString& text, double pointSize, QFont::Weight weight, const RGBA& colour,
                      QWidget* parent = nullptr);

// The translucent background of a whole window: #EEF1FB under the window fill. No desktop blur is
// asked for: most X11 compositors offer none, so the flat colour is the look everywhere.
namespace WindowBackdrop {
void paint(QPainter& painter, const QRectF& rect);
}

// The on/off switch: a 42 × 24 capsule whose knob slides with a spring (at once under reduced motion),
// following setOn() whoever changed the value. A click emits toggleRequested(!isOn()) and changes nothing
// itself. Accessible as a check box named `label`, "activé"/"désactivé".
class CorvaneToggle : public ThemedButton {
    Q_OBJECT

public:
    CorvaneToggle(const QString& label, const RGBA& onFill, const RGBA& offFill, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    // Where the knob is at `now`: 0 on the leading side, 1 on the trailing side.
    double knobPosition(double now) const { return m_knob.value(now); }

    QSize sizeHint() const override { return {42, 24}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override;

private:
    bool m_on = false;
    RGBA m_onFill;
    RGBA m_offFill;
    AnimatedValue m_knob;
};

// A coloured text button, the whole padded rectangle clickable.
class LinkButton : public QAbstractButton {
    Q_OBJECT

public:
    LinkButton(const QString& title, const RGBA& colour, QWidget* parent = nullptr);
    void setTitle(const QString& title, const RGBA& colour);
    const RGBA& colour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RGBA m_colour;
};

// A shortcut as a row of white key caps, 6 apart: at least 26 high, 26 wide for one character and 64 for
// longer names. Accessible as one element named by the keys joined with spaces.
class ShortcutCaps : public QWidget {
    Q_OBJECT

public:
    explicit ShortcutCaps(const QStringList& keys, QWidget* parent = nullptr);
    const QStringList& keys() const { return m_keys; }
    // Cap frames, left to right.
    QList<QRectF> capRects() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_keys;
};

// A pop-up choice among titled values: the closed picker shows the selected option's title (empty when
// none matches) and a double chevron; the menu checks the selected option. Choosing emits `chosen`.
class SettingsPicker : public QWidget {
    Q_OBJECT

public:
    using Options = QList<std::pair<QVariant, QString>>;

    SettingsPicker(const QString& label, Options options, QWidget* parent = nullptr);

    void setSelection(const QVariant& value);
    const QVariant& selection() const { return m_selection; }
    QString shownTitle() const;
    CorvaneMenu* menu() const { return m_menu; }

Q_SIGNALS:
    void chosen(const QVariant& value);

private:
    void refresh();

    Options m_options;
    QVariant m_selection;
    CorvaneMenu* m_menu = nullptr;
    QLabel* m_title = nullptr;
};

// One row of a group: title, optional wrapping hint, and the control on the trailing side; at least 48
// high.
class SettingsRow : public QWidget {
    Q_OBJECT

public:
    SettingsRow(const QString& title, const std::optional<QString>& hint, QWidget* control,
                QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* hintLabel() const { return m_hint; }
    QWidget* control() const { return m_control; }
    void setTexts(const QString& title, const std::optional<QString>& hint);
    void setControl(QWidget* control);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_hint;
    QWidget* m_control;
    QHBoxLayout* m_layout;
};

// The hairline between two rows, edge to edge.
class RowDivider : public QWidget {
    Q_OBJECT

public:
    explicit RowDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A rounded box of rows under an optional heading. addRow() puts a divider before every row but the
// first, and returns it (null for the first) so a row that comes and goes can take its divider along.
class SettingsGroup : public QWidget {
    Q_OBJECT

public:
    explicit SettingsGroup(const std::optional<QString>& title, QWidget* parent = nullptr);

    RowDivider* addRow(QWidget* row);
    QWidget* box() const { return m_box; }
    QLabel* heading() const { return m_heading; }

private:
    QLabel* m_heading = nullptr;
    QWidget* m_box;
    QVBoxLayout* m_rows;
};

// Empties a layout that is about to be refilled: its widgets leave at once (hidden, unparented) and are
// deleted once their events are done, so a menu action may rebuild the row it came from.
void clearLayout(QLayout* layout);

// A note just under a group (the pane's spacing is 18; a note sits 8 below): wraps, never cut.
QLabel* paneNote(const QString& text, const RGBA& colour, double pointSize, QFont::Weight weight,
                 QWidget* parent = nullptr);

} // namespace corvane
