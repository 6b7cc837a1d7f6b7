#include "shell/LiveShellWindows.h"

#include "kit/app/Log.h"
#include "shell/AppEnvironment.h"

#include <QPointer>

namespace corvane {

namespace {

// A request started from an event: nobody awaits it, so it keeps its failures to itself.
QCoro::Task<> detached(QPointer<AssistSession> session, std::function<QCoro::Task<>(AssistSession&)> start) {
    if (!session)
        co_return;
    try {
        co_await start(*session);
    } catch (const std::exception& error) {
        qCWarning(lcSession, "Request ended in error: %s", error.what());
    }
}

} // namespace

LiveShellWindows::LiveShellWindows(AppEnvironment& environment) : m_session(*environment.session) {}

void LiveShellWindows::run(WritingMode mode) {
    detached(&m_session, [mode](AssistSession& s) { return s.start(mode); });
}

void LiveShellWindows::run(WritingMode mode, const QString& text) {
    detached(&m_session, [mode, text](AssistSession& s) { return s.start(mode, text); });
}

void LiveShellWindows::run(QuickCommand command) {
    detached(&m_session, [command](AssistSession& s) { return s.perform(command); });
}

} // namespace corvane
