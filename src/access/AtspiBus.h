#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace corvane {

// The toolkits whose accessibility bridges differ in ways the text element must follow.
enum class AtspiToolkit {
    other,
    gtk3,
    gtk4, // no range extents (only per-character ones, window-relative), SetSelection never answers
    qt,
};

// One accessible object of another application on the accessibility bus.
struct AtspiObject {
    QString service;
    QString path;
    qint32 processID = 0;
    // Qt's bridge counts text offsets in UTF-16 code units; the AT-SPI protocol (and GTK) in characters.
    bool countsUtf16 = false;
    AtspiToolkit toolkit = AtspiToolkit::other;

    bool operator==(const AtspiObject&) const = default;
};

// One job on the bus thread: its connection, its deadline, and whether its caller has left.
struct AtspiJob {
    const QDBusConnection& bus;
    QDeadlineTimer deadline;
    const std::atomic<bool>* leaving = nullptr;

    bool isOver() const { return deadline.hasExpired() || (leaving && *leaving); }
};

// Our connection to the desktop's accessibility bus, on a thread of its own. The bus reports focus through
// events, not through a query, so the thread keeps the last focused object from those events; reads and
// writes of other applications' objects are run there too, each job as a whole bounded by its caller's
// deadline and the caller's wait bounded a little beyond it, so that a hung application never hangs the
// caller, and a job given up never runs late.
//
// Threads: m_focused, m_lostFocus, m_lostFocusSince and m_active are guarded by m_mutex; m_deadline belongs
// to the thread that posts jobs (the GUI thread); the connection, m_processes, m_toolkits and m_names are
// used on the bus thread only. Everything else is set before the thread starts.
class AtspiBus : public QObject {
    Q_OBJECT
public:
    AtspiBus();
    ~AtspiBus() override;

    // The process-wide bus, connected on first use.
    static std::shared_ptr<AtspiBus> shared();

    // The application that a window:activate or a focus event named last, if no deactivation followed:
    // how the front application is known while a native Wayland window is active (X11 then reports none).
    struct ActiveApplication {
        QString service;
        qint32 processID = 0;
        QString name;
        bool operator==(const ActiveApplication&) const = default;
    };
    std::optional<ActiveApplication> activeApplication() const;

    // The object that last gained the keyboard focus, if it has not lost it since.
    std::optional<AtspiObject> focused() const;
    // The object that held the focus before, when it lost it at most `withinMs` ago.
    std::optional<AtspiObject> focusedBefore(qint64 withinMs) const;

    bool isConnected() const { return m_connected; }

    // Runs the call on the bus thread, bounded as a whole by the deadline in force (see setTimeout), and
    // waits for it. A job still queued when its caller gives up never starts; a job that has started is
    // waited for, and its answer given. Nothing when the bus is down or the job never ran.
    // Called inside the body of runJob (on the bus thread), the call runs at once as part of that job.
    template <class R> std::optional<R> run(std::function<R(const AtspiJob& job)> call) {
        if (QThread::currentThread() == &m_thread) {
            if (!m_connected)
                return std::nullopt;
            if (m_current)
                return call(*m_current);
            return call(AtspiJob{*m_connection, QDeadlineTimer(defaultTimeoutMs)});
        }
        auto state = std::make_shared<JobState<R>>();
        std::future<R> answer = state->promise.get_future();
        const QDeadlineTimer deadline = jobDeadline();
        if (!post([this, state, deadline, call = std::move(call)] {
                int queued = JobPhase::queued;
                if (!state->phase.compare_exchange_strong(queued, JobPhase::running))
                    return;
                state->promise.set_value(call(AtspiJob{*m_connection, deadline, &state->leaving}));
            }))
            return std::nullopt;
        if (answer.wait_for(std::chrono::milliseconds(deadline.remainingTime() + waitMarginMs)) ==
            std::future_status::ready)
            return answer.get();
        int queued = JobPhase::queued;
        if (state->phase.compare_exchange_strong(queued, JobPhase::abandoned))
            return std::nullopt;
        // Started: no further message of it is sent, and the one in flight ends by its own time limit.
        state->leaving = true;
        answer.wait();
        return answer.get();
    }

    // Runs the body on the bus thread as one job that must end within `seconds`, every run() inside it
    // being part of that job, and resumes the caller from its own event loop once the body has ended, or
    // once the job was given up before it started. The caller's thread never waits. False when the body
    // never ran (the bus is down, or the job was still queued at its deadline).
    QCoro::Task<bool> runJob(double seconds, std::function<void()> body);

    // The focused object of the process, looked up in its accessible tree when no focus event told (the
    // application had the focus before this process listened). Bounded by the time limit in force.
    std::optional<AtspiObject> searchFocused(qint32 processID);
    // The first object of the process's accessible tree, breadth first, that matches. Bounded like
    // searchFocused. The match runs on the bus thread, inside the job.
    using Match = std::function<bool(const AtspiJob& job, const QString& service, const QString& path)>;
    std::optional<AtspiObject> search(qint32 processID, const Match& matches);

    // Every job posted from now on must end within this many seconds of its posting; 0 restores the
    // default of one second per job.
    void setTimeout(double seconds);

    // One blocking method call on the bus thread's connection, bounded by what is left of the job's time.
    // Nothing is sent (an invalid message comes back) once the time is up or the caller has left.
    static QDBusMessage call(const AtspiJob& job, const QString& service, const QString& path,
                             const QString& interface, const QString& method,
                             const QVariantList& arguments = {});
    static QVariant property(const AtspiJob& job, const QString& service, const QString& path,
                             const QString& interface, const QString& name);

    // The object at the path, with its process and toolkit (each looked up once per application). Inside
    // a job, on the bus thread.
    AtspiObject objectAt(const AtspiJob& job, const QString& service, const QString& path);
    // The toolkit an application's bridge names (ToolkitName, and Version for GTK's major).
    static AtspiToolkit toolkitOf(const QString& name, const QString& version);

Q_SIGNALS:
    // Another application's window became active (window:activate), on the bus thread. The name is the
    // application's on the bus ("gnome-shell" for the shell's own top bar and overview).
    void applicationActivated(qint32 processID, const QString& name);
    // An object of an application gained the keyboard focus (state-changed:focused), on the bus thread.
    void focusGained(qint32 processID, const QString& name);

private Q_SLOTS:
    void onStateChanged(const QDBusMessage& message);
    void onWindowEvent(const QDBusMessage& message);

private:
    static constexpr int defaultTimeoutMs = 1000;
    static constexpr int waitMarginMs = 150;

    enum JobPhase { queued, running, abandoned };
    template <class R> struct JobState {
        std::atomic<int> phase = JobPhase::queued;
        std::atomic<bool> leaving = false;
        std::promise<R> promise;
    };

    QDeadlineTimer jobDeadline() const;
    bool post(std::function<void()> job);
    void connectOnBusThread();
    qint32 processOf(const QString& service, const AtspiJob& job);
    AtspiToolkit toolkit(const QString& service, const AtspiJob& job);
    QString applicationName(const QString& service, const AtspiJob& job);

    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread; runs the jobs
    std::optional<QDBusConnection> m_connection;
    std::atomic<bool> m_connected = false;
    std::optional<QDeadlineTimer> m_deadline;
    std::optional<AtspiJob> m_current; // bus thread only: the job of runJob under way
    mutable QMutex m_mutex;
    std::optional<AtspiObject> m_focused;
    std::optional<AtspiObject> m_lostFocus;
    std::optional<ActiveApplication> m_active;
    QElapsedTimer m_lostFocusSince;
    QHash<QString, qint32> m_processes;      // bus thread only
    QHash<QString, AtspiToolkit> m_toolkits; // bus thread only
    QHash<QString, QString> m_names;         // bus thread only
};

} // namespace corvane
