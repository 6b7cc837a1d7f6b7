#pragma once

#include "shell/ShellWindows.h"

namespace corvane {

class AssistSession;

// The application's controllers as far as they exist: requests go straight to the assist session (the
// floating panel will show them); the windows that have not landed yet open nothing. GUI thread.
class LiveShellWindows final : public ShellWindows {
public:
    explicit LiveShellWindows(AppEnvironment& environment);

    void run(WritingMode mode) override;
    void run(WritingMode mode, const QString& text) override;
    void run(QuickCommand command) override;

private:
    AssistSession& m_session;
};

} // namespace corvane
