#pragma once

#include "kit/settings/AppSettings.h"

#include <QWidget>

namespace corvane {

class GlobalShortcuts;
class SettingsRow;

// "Raccourcis": the recorders of the four global shortcuts and the quick menu switch, then the fixed keys
// of the panel and the sentence-under-cursor switch. Without `shortcuts` (a still render) each recorder is
// drawn as its default keys. Where the session lets Corvane see no right click in other applications
// (`seesRightClicks` false: Wayland), the quick menu's switch is off and its row says why. GUI thread.
class ShortcutsPane : public QWidget {
    Q_OBJECT

public:
    ShortcutsPane(AppSettings& settings, GlobalShortcuts* shortcuts, bool seesRightClicks = true,
                  QWidget* parent = nullptr);

    SettingsRow* translateRow() const { return m_translate; }
    SettingsRow* contextMenuRow() const { return m_contextMenu; }

private:
    SettingsRow* m_translate = nullptr;
    SettingsRow* m_contextMenu = nullptr;
};

} // namespace corvane
