#pragma once

#include <QString>
#include <optional>

namespace corvane {

// Whether the application identifier (an X11 WM_CLASS class) names a terminal emulator. Synthetic Ctrl+C
// and Ctrl+V are never sent to one: there they interrupt the running program or run what is pasted.
bool isTerminalEmulator(const std::optional<QString>& applicationID);

} // namespace corvane
