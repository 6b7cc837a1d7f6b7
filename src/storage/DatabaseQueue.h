#pragma once

#include "kit/app/CorvaneError.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace SQLite {
class Database;
}

namespace corvane {

// One SQLite connection owned by one worker thread, fed by a FIFO queue of jobs. Each job runs alone on
// the connection, in the order it was submitted; its result (or its exception, which must derive from
// QException) is handed back through a QFuture, which a coroutine awaits on its own thread.
//
// Thread safety: the connection is touched only by the worker thread. m_mutex guards m_jobs and m_stopping;
// submit() may be called from any thread.
class DatabaseQueue {
public:
    using Prepare = std::function<void(SQLite::Database&)>;

    // Opens the database at `path` (":memory:" for an unnamed in-memory one) on the worker thread and runs
    // `prepare` there, waiting for both; rethrows what they throw.
    DatabaseQueue(const QString& path, Prepare prepare);
    // Runs the jobs already queued, then ends the worker and closes the connection; a job submitted
    // after it fails with storageFailed. Called from the thread that owns the queue.
    void close();
    // Closes it.
    ~DatabaseQueue();

    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    template <typename T, typename Job> QFuture<T> submit(Job job) {
        auto promise = std::make_shared<QPromise<T>>();
        QFuture<T> future = promise->future();
        promise->start();
        const bool queued = enqueue([promise, job = std::move(job)](SQLite::Database& db) mutable {
            try {
                if constexpr (std::is_void_v<T>)
                    job(db);
                else
                    promise->addResult(job(db));
            } catch (const QException& e) {
                promise->setException(e);
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        if (!queued) {
            promise->setException(closedError());
            promise->finish();
        }
        return future;
    }

private:
    // False once the queue is closed: the job is dropped.
    bool enqueue(std::function<void(SQLite::Database&)> job);
    static CorvaneError closedError();
    void run(QString path, Prepare prepare, std::shared_ptr<QPromise<void>> opened);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void(SQLite::Database&)>> m_jobs;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace corvane
