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

// What a click on the recorder does.
enum class Click { record, openDesktopDialog, nothing };
// Everything the recorder shows and does while it is not recording, for one binding.
struct Face {
    QString text;        // the keys that work (the desktop's own words where it chose them), or "Non défini"
    QString note;        // under the text: where to change keys the desktop keeps to its own settings
    QString link;        // at the right, in the accent colour: "Modifier", which opens the desktop's dialog
    bool clears = false; // the clear mark, which removes the shortcut
    Click click = Click::record;
    bool operator==(const Face&) const = default;
};
// Where Corvane owns the keys, a click records and the clear mark removes. Where the desktop owns them, a
// recording is only the preferred keys offered for a shortcut the desktop does not hold yet: a bound one
// changes in the desktop's dialog ("Modifier") or, without one, in its settings (the note); nothing is
// offered while the desktop is asking the person. `showsReason` false leaves the reason to the host.
Face face(const ShortcutBinding& binding, KeyGrabber::KeysOwner owner, bool showsReason = true);
// While recording: "Tape un raccourci…", or, where the desktop owns the keys, what is recorded is a wish.
QString recordingText(KeyGrabber::KeysOwner owner);
} // namespace ShortcutRecording

// The settings' recorder of one global shortcut, 200 wide (taller when its text needs more lines). A click
// starts recording: the next combination with at least one modifier becomes the name's shortcut in
// GlobalShortcuts (which re-grabs it at once); Escape or losing focus cancels; the clear mark removes the
// shortcut. Where the desktop owns the keys, it does what ShortcutRecording::face() says instead. It
// follows changes made elsewhere. Threads: GUI thread.
class ShortcutRecorder : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 200;

    ShortcutRecorder(GlobalShortcuts& shortcuts, ShortcutName name, QWidget* parent = nullptr);

    bool isRecording() const { return m_recording; }
    void startRecording();
    // False: a shortcut that does not work reads "Non défini" alone, its host saying why beside it.
    void setShowsReason(bool shows);
    ShortcutRecording::Face face() const;
    QString shownText() const;
    // The note's frame under the text and the link's at the right; empty when there is none.
    QRectF noteRect() const;
    QRectF linkRect() const;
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

    void activate();
    double noteHeight() const;

    QPointer<GlobalShortcuts> m_shortcuts;
    ShortcutName m_name;
    bool m_recording = false;
    bool m_showsReason = true;
};

} // namespace corvane
