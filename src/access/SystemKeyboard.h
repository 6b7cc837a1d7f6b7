#pragma once

#include "access/AccessPorts.h"

namespace corvane {

// Ctrl+C and Ctrl+V through XTest, on the keys that type "c" and "v" in the current keyboard layout and
// group (so that they stay right on AZERTY or Dvorak). GUI thread only.
class SystemKeyboard : public KeystrokeSending {
public:
    void sendCopy() override;
    void sendPaste() override;
    bool modifiersHeld() override;

    // The key code that types the keysym in the current group without modifiers, if any.
    static std::optional<unsigned> keyCode(unsigned long keysym);

private:
    void send(unsigned long keysym, unsigned fallback);
};

} // namespace corvane
