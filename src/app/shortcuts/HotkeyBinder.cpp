/*
 * Routes a released shortcut to one of two callbacks, choosing by whether writingMode() gives its
 * name a mode.
 */
#include "shortcuts/HotkeyBinder.h"

#include "kit/app/Log.h"

#include <QPointer>

namespace corvane {

HotkeyBinder::HotkeyBinder(GlobalShortcuts& shortcuts, std::function<void(WritingMode)> onMode,
                           std::function<void()> onReview, QObject* parent)
    : QObject(parent), m_shortcuts(shortcuts), m_onMode(std::move(onMode)), m_onReview(std::move(onReview)) {}

void HotkeyBinder::bind() {
    for (const ShortcutName name : allCases<ShortcutName>()) {
        m_shortcuts.declare(name);
        // onKeyUp() gives back nothing to unregister with, so the handler can outlive this object;
        // the QPointer then reads null and the release is ignored.
        m_shortcuts.onKeyUp(name, [self = QPointer(this), name] {
            if (!self)
                return;
            if (const auto mode = writingMode(name)) {
                if (self->m_onMode)
                    self->m_onMode(*mode);
            } else if (self->m_onReview) {
                self->m_onReview();
            }
        });
    }
    qCInfo(lcShortcuts, "Global shortcuts active");
}

} // namespace corvane
