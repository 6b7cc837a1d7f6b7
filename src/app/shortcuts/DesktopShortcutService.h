#pragma once

#include "shortcuts/KeyGrabber.h"

namespace corvane {

// A desktop shortcut service (see KeyGrabber): it binds one action per name, through bind() and unbind().
// A bare combination has no action to run there, so grab() is unsupported unless the service can give it
// one of its own.
class DesktopShortcutService : public KeyGrabber {
public:
    using KeyGrabber::KeyGrabber;

    bool bindsPerName() const final { return true; }
    Result bind(ShortcutName name, const KeyCombination& combination) override = 0;
    void unbind(ShortcutName name, const KeyCombination& combination) override = 0;
    Result grab(const KeyCombination&) override { return Result::unsupported; }
    void ungrab(const KeyCombination&) override {}
};

} // namespace corvane
