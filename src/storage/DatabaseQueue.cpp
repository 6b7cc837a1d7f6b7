/*
 * Runs database work on one background thread. The constructor starts that thread and blocks until
 * run() has opened and prepared the connection, or passes its exception on. From then on enqueue()
 * appends jobs under the mutex and wakes the worker, which takes them from the front. close() sets
 * the stop flag and joins; the worker leaves its loop once the deque is empty.
 */
#include "storage/DatabaseQueue.h"

#include <SQLiteCpp/Database.h>

namespace corvane {

DatabaseQueue::DatabaseQueue(const QString& path, Prepare prepare) {
    auto opened = std::make_shared<QPromise<void>>();
    QFuture<void> ready = opened->future();
    opened->start();
    m_worker = std::thread(&DatabaseQueue::run, this, path, std::move(prepare), opened);
    try {
        ready.waitForFinished(); // rethrows the opener's exception
    } catch (...) {
        m_worker.join(); // the worker has already left after a failed open
        throw;
    }
}

void DatabaseQueue::close() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    // False on a second call, so the destructor can call close() again after an explicit one.
    if (m_worker.joinable())
        m_worker.join();
}

DatabaseQueue::~DatabaseQueue() {
    close();
}

bool DatabaseQueue::enqueue(std::function<void(SQLite::Database&)> job) {
    {
        std::lock_guard lock(m_mutex);
        // Read under the lock close() takes to set it: a job is either queued before the stop and
        // still run, or refused, never left behind.
        if (m_stopping)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

CorvaneError DatabaseQueue::closedError() {
    return CorvaneError::storageFailed(QStringLiteral("The database is closed"));
}

void DatabaseQueue::run(QString path, Prepare prepare, std::shared_ptr<QPromise<void>> opened) {
    std::unique_ptr<SQLite::Database> db;
    bool failed = true;
    try {
        // No connection mutex: only this thread ever touches the connection.
        db = std::make_unique<SQLite::Database>(path.toStdString(),
                                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        prepare(*db);
        failed = false;
    } catch (const QException& e) {
        opened->setException(e);
    } catch (...) {
        opened->setException(std::current_exception());
    }
    opened->finish();
    if (failed)
        return;

    while (true) {
        std::function<void(SQLite::Database&)> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and every queued job has run
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs with the mutex released, so other threads can queue work during a long job.
        job(*db);
    }
}

} // namespace corvane
