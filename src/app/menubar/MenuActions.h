#pragma once

#include <functional>

namespace corvane {

// The popover's five actions; each does nothing by default. The status item wraps the first four so
// that the popover closes before they run; quit runs with the popover left as it is.
struct MenuActions {
    std::function<void()> startReview = [] {};
    std::function<void()> installUpdate = [] {};
    std::function<void()> openProgress = [] {};
    std::function<void()> openSettings = [] {};
    std::function<void()> quit = [] {};
};

} // namespace corvane
