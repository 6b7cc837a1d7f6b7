#pragma once

#include "kit/settings/AppSettings.h"

#include <QWidget>

namespace corvane {

class GlobalShortcuts;
class SettingsRow;

// "Raccourcis": the recorders of the four global shortcuts and the quick menu switch, then the fixed keys
// of the panel and the sentence-under-cursor switch. Without `shortcuts` (a still render) each recorder is
// drawn as its default keys. GUI thread.
class ShortcutsPane : public QWidget {
    Q_OBJECT

public:
    ShortcutsPane(AppSettings& settings, GlobalShortcuts* shortcuts, QWidget* parent = nullptr);

    SettingsRow* translateRow() const { return m_translate; }

private:
    SettingsRow* m_translate = nullptr;
};

} // namespace corvane
