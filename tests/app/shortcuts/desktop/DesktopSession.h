#pragma once

#include <QProcess>
#include <QString>
#include <functional>
#include <memory>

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

// A program started for one test and ended with it.
class ScopedProcess {
public:
    ScopedProcess(const QString& program, const QStringList& arguments);
    ~ScopedProcess();
    QProcess& process() { return *m_process; }

private:
    std::unique_ptr<QProcess> m_process;
};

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

} // namespace corvane::test
