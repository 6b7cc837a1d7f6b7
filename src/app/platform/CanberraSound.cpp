/*
 * Plays sound events through one libcanberra context that lives as long as the object; without a
 * context, play() takes the same path as a failed call.
 */
#include "platform/CanberraSound.h"

#include "kit/app/Log.h"

#include <canberra.h>

namespace corvane {

CanberraSound::CanberraSound() {
    if (ca_context_create(&m_context) != CA_SUCCESS)
        m_context = nullptr;
}

CanberraSound::~CanberraSound() {
    if (m_context)
        ca_context_destroy(m_context);
}

void CanberraSound::play(const QString& eventId) {
    const int result = m_context
                           ? ca_context_play(m_context, 0, CA_PROP_EVENT_ID, eventId.toUtf8().constData(),
                                             CA_PROP_APPLICATION_NAME, "Corvane", nullptr)
                           : CA_ERROR_NOTAVAILABLE;
    // The flag silences only the log: later calls still try to play.
    if (result != CA_SUCCESS && !m_hasLoggedFailure) {
        m_hasLoggedFailure = true;
        qCInfo(lcApp, "Sounds are skipped: %s", ca_strerror(result));
    }
}

} // namespace corvane
