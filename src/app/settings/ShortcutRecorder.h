#pragma once

#include "shortcuts/GlobalShortcuts.h"
#include "shortcuts/ShortcutName.h"

#include <QPointer>
#include <QWidget>
#include <optional>

namespace corvane {

// What a recorder does with a key pressed while it records. Display-free.
namespace ShortcutRecording {
enum class Outcome { keepRecording, cancel, record };
// Escape cancels; a lone modifier or a key without Ctrl, Alt or Super waits for more; anything else is
// recorded.
Outcome outcome(int key, Qt::KeyboardModifiers modifiers);

// The recorder's face when it is not recording: the combination's glyphs, or "Non défini" with the
// reason when the desktop would not grab it.
QString idleText(const ShortcutBinding& binding);
} // namespace ShortcutRecording

// The settings' recorder of one global shortcut, 200 wide (taller when its text needs more lines). A click
// starts recording: the next combination with at least one modifier becomes the name's shortcut in
// GlobalShortcuts (which re-grabs it at once); Escape or losing focus cancels; the clear mark removes the
// shortcut. It follows changes made elsewhere. Threads: GUI thread.
class ShortcutRecorder : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 200;

    ShortcutRecorder(GlobalShortcuts& shortcuts, ShortcutName name, QWidget* parent = nullptr);

    bool isRecording() const { return m_recording; }
    void startRecording();
    QString shownText() const;
    // The clear mark's frame; empty while nothing is set or while recording.
    QRectF clearRect() const;
    // Where the shown text goes, and its font: a long reason wraps onto more lines, and the recorder
    // grows taller to hold them all, never wider.
    QRectF textRect() const;
    QFont textFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void stopRecording();
    // Fits the height to the text shown now and repaints.
    void refresh();

    QPointer<GlobalShortcuts> m_shortcuts;
    ShortcutName m_name;
    bool m_recording = false;
};

} // namespace corvane
