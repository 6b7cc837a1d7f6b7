/*
 * Diverts Qt's process-wide message handler into a list that a test can read back. The constructor
 * registers the object as the current one and installs a static handler, which finds it through
 * that shared pointer, filters by category and appends; the destructor puts the previous handler
 * back. One static mutex guards both the pointer and the lines.
 */
#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace corvane::testing {

// Captures the log lines of the categories under "org.corvane" while alive, from any thread, as
// "<category suffix>/<level>: <message>", for example "app/info: Telemetry stopped: ...".
class LogCapture {
public:
    LogCapture() {
        QMutexLocker locker(&mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        QMutexLocker locker(&mutex());
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const {
        QMutexLocker locker(&mutex());
        return m_lines;
    }
    void clear() {
        QMutexLocker locker(&mutex());
        m_lines.clear();
    }

private:
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static LogCapture*& current() {
        static LogCapture* c = nullptr;
        return c;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        QMutexLocker locker(&mutex());
        LogCapture* self = current();
        const QString category = QString::fromLatin1(context.category ? context.category : "");
        // The prefix ends with a dot, so the bare category "org.corvane" is left out. A message
        // turned away here is not passed on to the previous handler either.
        if (!self || !category.startsWith(QLatin1String("org.corvane.")))
            return;
        // Indexed by QtMsgType, whose values put info last: QtInfoMsg is 4, after QtFatalMsg at 3.
        static const char* levels[] = {"debug", "warning", "critical", "fatal", "info"};
        const QString suffix = category.mid(category.lastIndexOf(QLatin1Char('.')) + 1);
        self->m_lines.append(suffix + QLatin1Char('/') + QLatin1String(levels[type]) + QStringLiteral(": ") +
                             message);
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace corvane::testing
