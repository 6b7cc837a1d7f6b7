#pragma once

#include "shortcuts/ShortcutName.h"

#include <QString>

namespace corvane {

// How a desktop that runs commands on its own keys (sway, GNOME's custom keybindings) and a desktop's own
// shortcut settings see each of Corvane's shortcuts.

// The desktop file's action names, and the daily review's title.
inline QString shortcutDescription(ShortcutName name) {
    switch (name) {
    case ShortcutName::correct:
        return QStringLiteral("Corriger la sélection");
    case ShortcutName::translate:
        return QStringLiteral("Traduire la sélection");
    case ShortcutName::rephrase:
        return QStringLiteral("Reformuler la sélection");
    case ShortcutName::dailyReview:
        return QStringLiteral("Révision du jour");
    }
    return rawValue(name);
}

// The desktop file's action line: asks the running instance, over the session bus, to start the name's job.
inline QString desktopActionCommand(ShortcutName name) {
    return QStringLiteral(
               "gdbus call --session --dest org.corvane.Corvane --object-path /org/corvane/Corvane "
               "--method org.freedesktop.Application.ActivateAction %1 [] {}")
        .arg(rawValue(name));
}

} // namespace corvane
