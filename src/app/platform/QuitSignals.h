#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace corvane {

// SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C in a terminal, a closed terminal) end the process through the
// application's normal quit, so pending saves and the telemetry journal are written and the exit status
// is 0. The handler only writes a byte to a pipe; `quit` runs on the GUI thread when the event loop reads
// it. One instance at a time; the signals' previous handling comes back when it goes.
// Threads: GUI thread (the handler itself runs on whichever thread the signal lands).
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitSignals() override;

    // Whether a signal was read. One read by an event loop of the launch (a bounded wait for a bus
    // answer) cannot stop the main loop that has not started yet: the caller checks this before it.
    bool wasReceived() const { return m_received; }

private:
    void readSignal();

    std::function<void()> m_quit;
    bool m_received = false;
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace corvane
