#pragma once

#include <QDBusConnection>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace corvane {

// One accessible object of another application on the accessibility bus.
struct AtspiObject {
    QString service;
    QString path;
    qint32 processID = 0;
    // Qt's bridge counts text offsets in UTF-16 code units; the AT-SPI protocol (and GTK) in characters.
    bool countsUtf16 = false;

    bool operator==(const AtspiObject&) const = default;
};

// Our connection to the desktop's accessibility bus, on a thread of its own. The bus reports focus through
// events, not through a query, so the thread keeps the last focused object from those events; reads and
// writes of other applications' objects are run there too, each message bounded by the time limit in force
// and the caller's wait bounded a little beyond it, so that a hung application never hangs the caller.
//
// Threads: m_focused is guarded by m_mutex; m_timeoutMs is atomic; the connection is used on the bus thread
// only. Everything else is set before the thread starts.
class AtspiBus : public QObject {
    Q_OBJECT
public:
    AtspiBus();
    ~AtspiBus() override;

    // The process-wide bus, connected on first use.
    static std::shared_ptr<AtspiBus> shared();

    // The object that last gained the keyboard focus, if it has not lost it since.
    std::optional<AtspiObject> focused() const;

    bool isConnected() const { return m_connected; }

    // Runs the call, which sends at most `messages` messages, on the bus thread and waits for its answer at
    // most that many time limits (plus a margin). Nothing when the bus is down or the call ran out of time.
    template <class R>
    std::optional<R> run(std::function<R(const QDBusConnection& bus, int timeoutMs)> call, int messages = 1) {
        auto promise = std::make_shared<std::promise<R>>();
        std::future<R> answer = promise->get_future();
        const int timeoutMs = m_timeoutMs;
        if (!post([this, promise, call = std::move(call), timeoutMs] {
                promise->set_value(call(*m_connection, timeoutMs));
            }))
            return std::nullopt;
        if (answer.wait_for(std::chrono::milliseconds(timeoutMs * messages + waitMarginMs)) !=
            std::future_status::ready)
            return std::nullopt;
        return answer.get();
    }

    // The focused object of the process, looked up in its accessible tree when no focus event told (the
    // application had the focus before this process listened). Bounded by the time limit in force.
    std::optional<AtspiObject> searchFocused(qint32 processID);

    // The time limit of every message sent from now on; 0 restores the default.
    void setTimeout(double seconds);

    // One blocking method call on the bus thread's connection.
    static QDBusMessage call(const QDBusConnection& bus, int timeoutMs, const QString& service,
                             const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments = {});
    static QVariant property(const QDBusConnection& bus, int timeoutMs, const QString& service,
                             const QString& path, const QString& interface, const QString& name);

private Q_SLOTS:
    void onStateChanged(const QDBusMessage& message);

private:
    static constexpr int defaultTimeoutMs = 1000;
    static constexpr int waitMarginMs = 150;

    bool post(std::function<void()> job);
    void connectOnBusThread();
    qint32 processOf(const QString& service);
    bool countsUtf16(const QString& service);

    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread; runs the jobs
    std::optional<QDBusConnection> m_connection;
    std::atomic<bool> m_connected = false;
    std::atomic<int> m_timeoutMs = defaultTimeoutMs;
    mutable QMutex m_mutex;
    std::optional<AtspiObject> m_focused;
    QHash<QString, qint32> m_processes;   // bus thread only
    QHash<QString, bool> m_utf16Services; // bus thread only
};

} // namespace corvane
