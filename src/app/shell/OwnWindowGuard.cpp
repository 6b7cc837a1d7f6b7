/*
 * Tests which window is in front at each read, and steers the read to the wrapped service or away
 * from our own window.
 */
#include "shell/OwnWindowGuard.h"

#include "kit/app/CorvaneError.h"

namespace corvane {

QCoro::Task<CapturedSelection> OwnWindowGuard::capture(bool expandingToSentence, bool ignoringSecureFields) {
    if (!m_isOwnWindowInFront())
        co_return co_await m_base->capture(expandingToSentence, ignoringSecureFields);
    if (!m_captureBehind)
        throw CorvaneError::emptySelection();
    co_return co_await m_captureBehind(expandingToSentence, ignoringSecureFields);
}

std::optional<SelectionPeek> OwnWindowGuard::peek(QPointF point, bool ignoringSecureFields) {
    // Unlike a capture, a peek has no road to the application behind, so it yields nothing.
    if (m_isOwnWindowInFront())
        return std::nullopt;
    return m_base->peek(point, ignoringSecureFields);
}

} // namespace corvane
