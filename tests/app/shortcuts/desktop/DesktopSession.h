#pragma once

#include <QProcess>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
typedef struct _XDisplay Display;

namespace corvane::test {

// Helpers of the desktop tests: a window manager for the whole run, processes started for one test,
// and synthetic input through XTest on a connection of the test's own.

// Starts openbox unless a window manager already runs; waits until it manages the screen.
void ensureWindowManager();
void stopWindowManager();

// Runs the event loop until `done` or the timeout (ms); answers `done()`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the event loop for a while.
void pump(int ms);

// Shows the window and asks for it to be active until it is (a request sent before the window manager has
// managed the window is lost); answers whether it became active within the timeout.
bool showActive(QWidget& window, int timeoutMs = 5000);

// A program started for one test and ended with it.
class ScopedProcess {
public:
    ScopedProcess(const QString& program, const QStringList& arguments);
    ~ScopedProcess();
    QProcess& process() { return *m_process; }

private:
    std::unique_ptr<QProcess> m_process;
};

// A tray host (trayer) docked at the top right of the screen, 24 px high, for one test.
class ScopedTray {
public:
    // Starts it and waits until Qt sees a system tray.
    ScopedTray();
    bool isAvailable() const { return m_available; }

private:
    ScopedProcess m_trayer;
    bool m_available = false;
};

// The client area of the managed window of a process, in root coordinates; empty when not found.
QRect windowOfProcess(qint64 pid);

// The file descriptors this process holds open (an X connection is one).
int openDescriptorCount();

// Synthetic keyboard and pointer input.
class FakeInput {
public:
    FakeInput();
    ~FakeInput();
    Display* display() const { return m_display; }

    void key(unsigned long keysym, bool down);
    void tap(unsigned long keysym);
    void button(int button, bool down);
    void click(int button);
    void moveTo(int x, int y);

private:
    Display* m_display;
};

// Another X client holding a key grab on the root window, as a window manager does for its own keys.
class ForeignKeyGrab {
public:
    static constexpr unsigned ctrl = 1u << 2; // ControlMask
    static constexpr unsigned alt = 1u << 3;  // Mod1
    ForeignKeyGrab(unsigned long keysym, unsigned modifiers);
    ~ForeignKeyGrab();

private:
    Display* m_display;
    unsigned long m_keysym;
    unsigned m_modifiers;
};

} // namespace corvane::test
