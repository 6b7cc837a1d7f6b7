/*
 * Turns a process signal into a call on the event loop. The constructor installs handle(), which
 * writes the signal's number to a pipe; the notifier on the read end then runs readSignal(), which
 * calls the quit callback. The handler finds the pipe through the global g_writeEnd, since a
 * signal handler is given no object.
 */
#include "platform/QuitSignals.h"

#include "kit/app/Log.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace corvane {

namespace {

constexpr int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_writeEnd = -1;
struct sigaction g_previous[std::size(quitSignals)];

void handle(int sig) {
    // write() may change errno while the interrupted code still has to read its own.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t written = ::write(g_writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent), m_quit(std::move(quit)) {
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcApp, "No pipe for the quit signals: SIGTERM ends Corvane without saving");
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    // Set before the handlers are installed: a signal may land right after sigaction().
    g_writeEnd = m_pipe[1];
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &QuitSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(quitSignals); ++i)
        ::sigaction(quitSignals[i], &action, &g_previous[i]);
}

QuitSignals::~QuitSignals() {
    if (m_pipe[0] < 0)
        return;
    // Handlers go back first, so no later signal writes to a closed pipe.
    for (size_t i = 0; i < std::size(quitSignals); ++i)
        ::sigaction(quitSignals[i], &g_previous[i], nullptr);
    g_writeEnd = -1;
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void QuitSignals::readSignal() {
    unsigned char byte = 0;
    bool received = false;
    // Signals that piled up make one quit, logged with the last: bytes 2 and 15 give 15.
    while (::read(m_pipe[0], &byte, 1) == 1)
        received = true;
    if (!received)
        return;
    qCInfo(lcApp, "Signal %d: quitting", int(byte));
    m_received = true;
    if (m_quit)
        m_quit();
}

} // namespace corvane
