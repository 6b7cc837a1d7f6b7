#pragma once

#include <QList>
#include <QtGlobal>
#include <optional>

namespace corvane::X11PopupMenus {

// Whether another application shows a pop-up menu right now: a mapped override-redirect window on the
// root whose window type is a pop-up, drop-down or plain menu, not one of `ownWindows`. Reads only the
// windows' type and stacking level (override-redirect), never their content. False without X11.
// Threads: GUI thread (the shared query connection).
bool hostMenuShown(const QList<quint64>& ownWindows);

// The window the window manager reports as active, or none.
std::optional<quint64> activeWindow();

} // namespace corvane::X11PopupMenus
