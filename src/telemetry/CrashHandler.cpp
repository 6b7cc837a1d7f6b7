#include "telemetry/CrashHandler.h"

#include <QDateTime>
#include <QDir>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

namespace corvane::CrashHandler {

namespace {

constexpr int handledSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int signalCount = sizeof(handledSignals) / sizeof(handledSignals[0]);
constexpr int maxFrames = 64;

// Everything the handler touches is prepared here before it can run.
int g_fd = -1;
struct sigaction g_previous[signalCount];
std::atomic<bool> g_entered{false};
std::atomic<bool> g_installed{false};
QString* g_ownPath = nullptr; // GUI-thread only, never touched by the handler

// A tiny fixed buffer with signal-safe formatting: no allocation, no locale, no stdio.
struct Writer {
    char buffer[512];
    int used = 0;

    void flush() {
        int done = 0;
        while (done < used) {
            const ssize_t n = ::write(g_fd, buffer + done, size_t(used - done));
            if (n <= 0)
                break;
            done += int(n);
        }
        used = 0;
    }
    void put(char c) {
        if (used == int(sizeof buffer))
            flush();
        buffer[used++] = c;
    }
    void text(const char* s) {
        while (*s)
            put(*s++);
    }
    void decimal(unsigned long long value, int minDigits = 1) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value && n < 24);
        while (n < minDigits && n < 24)
            digits[n++] = '0';
        while (n)
            put(digits[--n]);
    }
    void hex(uintptr_t value) {
        text("0x");
        char digits[2 * sizeof(uintptr_t)];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value);
        while (n)
            put(digits[--n]);
    }
};

void copyMemoryMap(Writer& out) {
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    char chunk[1024];
    for (;;) {
        const ssize_t n = ::read(maps, chunk, sizeof chunk);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            out.put(chunk[i]);
    }
    ::close(maps);
}

int indexOf(int sig) {
    for (int i = 0; i < signalCount; ++i)
        if (handledSignals[i] == sig)
            return i;
    return -1;
}

void handle(int sig, siginfo_t* info, void*) {
    // Only the first crash is recorded; a second one while writing goes straight to the previous handler.
    if (!g_entered.exchange(true) && g_fd >= 0) {
        Writer out;
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        out.text("corvane-crash 1\nsignal ");
        out.decimal(unsigned(sig));
        out.text("\ntime ");
        out.decimal(static_cast<unsigned long long>(now.tv_sec));
        out.put('.');
        out.decimal(static_cast<unsigned long long>(now.tv_nsec / 1000000), 3);
        out.put('\n');
        void* frames[maxFrames];
        const int count = ::backtrace(frames, maxFrames);
        for (int i = 0; i < count; ++i) {
            out.text("frame ");
            out.hex(reinterpret_cast<uintptr_t>(frames[i]));
            out.put('\n');
        }
        out.text("maps\n");
        copyMemoryMap(out);
        out.flush();
    }
    const int i = indexOf(sig);
    if (i >= 0)
        ::sigaction(sig, &g_previous[i], nullptr);
    // A fault raised by an instruction happens again on return, now under the previous disposition and
    // with its genuine details; a signal sent by software (abort, kill) is sent again.
    if (!info || info->si_code <= 0)
        ::raise(sig);
}

} // namespace

bool install(const QString& directory) {
    if (g_installed)
        return true;
    if (directory.isEmpty() || !QDir().mkpath(directory))
        return false;

    const QString path = QDir(directory).filePath(QStringLiteral("%1-%2%3")
                                                      .arg(QDateTime::currentMSecsSinceEpoch())
                                                      .arg(::getpid())
                                                      .arg(QLatin1String(recordSuffix)));
    // Created under another name and locked before it takes its own, so that another instance collecting
    // records never sees it unlocked. The lock lasts until this process ends, however it ends.
    const QByteArray staging = QFile::encodeName(path + QStringLiteral(".new"));
    g_fd = ::open(staging.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (g_fd < 0)
        return false;
    if (::flock(g_fd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(staging.constData(), QFile::encodeName(path).constData()) != 0) {
        ::close(g_fd);
        g_fd = -1;
        ::unlink(staging.constData());
        return false;
    }
    g_ownPath = new QString(path);

    // The first backtrace() loads its unwinder, which allocates: do it now rather than in the handler.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    // An alternate stack for this thread, unless one is set already (the sanitizers set their own).
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t stack{};
        stack.ss_size = 64 * 1024;
        stack.ss_sp = std::malloc(stack.ss_size); // kept for the life of the process
        if (stack.ss_sp)
            ::sigaltstack(&stack, nullptr);
    }

    struct sigaction action {};
    action.sa_sigaction = handle;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < signalCount; ++i)
        ::sigaction(handledSignals[i], &action, &g_previous[i]);
    g_installed = true;
    return true;
}

bool isInstalled() {
    return g_installed;
}

QString ownRecordPath() {
    return g_ownPath ? *g_ownPath : QString();
}

std::optional<QByteArray> takeRecord(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::nullopt;
    // A lock of its own file description: it fails against this process's own record too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(chunk, n);
    }
    // Deleted while still locked: read once, never reported twice.
    ::unlink(name.constData());
    ::close(fd);
    return bytes;
}

} // namespace corvane::CrashHandler
