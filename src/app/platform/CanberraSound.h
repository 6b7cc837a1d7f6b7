#pragma once

#include <QString>

struct ca_context;

namespace corvane {

// Plays a freedesktop sound-theme event ("complete", ...) through libcanberra. Without a sound server
// or device the sound is skipped, and that is logged once. GUI thread.
class CanberraSound {
public:
    CanberraSound();
    ~CanberraSound();
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;

    void play(const QString& eventId);

private:
    ca_context* m_context = nullptr;
    bool m_hasLoggedFailure = false;
};

} // namespace corvane
