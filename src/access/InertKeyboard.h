#pragma once

#include "access/AccessPorts.h"

namespace corvane {

// The keyboard of a session where no synthetic key reaches other applications (native Wayland windows
// without a RemoteDesktop portal): prepare() answers false, so the fallback copies and says so instead of
// typing into whatever window is there. Any thread.
class InertKeyboard final : public KeystrokeSending {
public:
    QCoro::Task<bool> prepare() override { co_return false; }
    void sendCopy() override {}
    void sendPaste() override {}
    bool modifiersHeld() override { return false; }
};

} // namespace corvane
