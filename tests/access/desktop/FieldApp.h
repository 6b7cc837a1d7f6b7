#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <functional>

namespace corvane::test {

// Processes events until the condition holds or the deadline passes: how a test waits for another
// process, never by sleeping.
inline bool processUntil(const std::function<bool()>& condition, int deadlineMs = 10000) {
    QDeadlineTimer deadline(deadlineMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

// A toolkit's test field: its name in test names and its program.
struct Toolkit {
    const char* name;
    const char* program;
};

// A text-field application under test, driven through its standard input: "text", "select", "caret" and
// "focus" answer "done", "get" answers "text:<value>". On X11 by default, or as a native Wayland client;
// with accessibility forced on, or left to the desktop's switch as a person's application is.
class FieldApp {
public:
    enum class Display { x11, wayland };
    enum class Accessibility { forcedOn, desktopSwitch };

    explicit FieldApp(const QString& program, Display display = Display::x11,
                      Accessibility accessibility = Accessibility::forcedOn) {
        const bool wayland = display == Display::wayland;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           wayland ? QStringLiteral("wayland") : QStringLiteral("xcb"));
        if (accessibility == Accessibility::forcedOn)
            environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        else
            environment.remove(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"));
        environment.insert(QStringLiteral("GDK_BACKEND"),
                           wayland ? QStringLiteral("wayland") : QStringLiteral("x11"));
        if (wayland) {
            environment.remove(QStringLiteral("DISPLAY"));
            // GTK 4 would wait seconds at start-up for a settings portal the test session lacks.
            environment.insert(QStringLiteral("GDK_DEBUG"), QStringLiteral("no-portals"));
        }
        environment.remove(QStringLiteral("NO_AT_BRIDGE"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {});
        m_ready = answer() == QStringLiteral("ready");
    }
    ~FieldApp() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }

    bool isReady() const { return m_ready; }
    qint32 pid() const { return qint32(m_process.processId()); }

    QString send(const QString& line) {
        m_process.write((line + u'\n').toUtf8());
        return answer();
    }
    QString text() { return send(QStringLiteral("get")).mid(5); }

private:
    QString answer() {
        if (!processUntil([&] { return m_process.canReadLine(); }))
            return {};
        return QString::fromUtf8(m_process.readLine()).chopped(1);
    }

    QProcess m_process;
    bool m_ready = false;
};

} // namespace corvane::test
