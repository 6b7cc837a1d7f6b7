#pragma once

#include "shortcuts/ShortcutName.h"

#include <QString>

namespace corvane {

// How a desktop's own shortcut settings name each of Corvane's shortcuts: the desktop file's action names,
// and the daily review's title.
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

} // namespace corvane
