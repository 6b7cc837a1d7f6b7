#pragma once

#include <QObject>
#include <QPoint>

class QSocketNotifier;
typedef struct _XDisplay Display;

namespace corvane {

// Watches the whole desktop's keyboard and pointer through XInput2 raw events, for the moments when a
// window of ours must react to input meant for other applications: Escape anywhere, a click outside, any
// key at all. It opens an X connection of its own while started and closes it on stop(), so the event
// selection never outlives the need; it never grabs, and it only looks at the event type, whether a key is
// Escape, and the button number. Key codes are neither logged nor kept.
//
// Raw events carry no window, so a click inside one of our own windows is reported too: the caller
// compares the position with its windows. Positions are root-window device pixels; toLogical() gives Qt's
// logical global coordinates.
//
// Threads: a QObject of the GUI thread; the signals are emitted there, from the event loop.
class RawInputMonitor : public QObject {
    Q_OBJECT

public:
    explicit RawInputMonitor(QObject* parent = nullptr);
    ~RawInputMonitor() override; // stops

    // Starts watching; true when watching (also when already started). False without an X server or
    // without XInput 2.2: the signals then never fire.
    bool start();
    // Stops watching and closes the connection. Safe to call when stopped.
    void stop();
    bool isActive() const { return m_display != nullptr; }

    // Root-window device pixels to Qt's logical global coordinates, through the screen that holds them.
    static QPoint toLogical(QPoint devicePixels);

Q_SIGNALS:
    // Any key press, Escape included, whatever the modifiers.
    void keyPressed();
    // Escape pressed, whatever the modifiers.
    void escapePressed();
    // A pointer button pressed: 1 left, 2 middle, 3 right, 4-7 wheel steps, 8-9 side buttons; at the
    // pointer's root position in device pixels.
    void buttonPressed(int button, QPoint rootDevicePosition);

private:
    void drain();

    Display* m_display = nullptr;
    int m_opcode = 0;
    unsigned m_escapeKeyCode = 0;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace corvane
