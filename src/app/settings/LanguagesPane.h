#pragma once

#include "kit/settings/AppSettings.h"

#include <QWidget>

namespace corvane {

class CorvaneMenu;
class SettingsRow;

// "Langues": own and target language, English variant, detection, and the learned languages as chips
// whose menu changes the level or stops learning, with a menu that adds one at A2. Everything is rebuilt
// from AppSettings when a list or the native language changes. GUI thread.
class LanguagesPane : public QWidget {
    Q_OBJECT

public:
    explicit LanguagesPane(AppSettings& settings, QWidget* parent = nullptr);

    QList<CorvaneMenu*> chips() const { return m_chips; }
    CorvaneMenu* addMenu() const { return m_addMenu; }
    SettingsRow* targetRow() const { return m_targetRow; }

private:
    void rebuildTarget();
    void rebuildChips();

    AppSettings& m_settings;
    SettingsRow* m_targetRow = nullptr;
    QWidget* m_chipArea = nullptr;
    QList<CorvaneMenu*> m_chips;
    CorvaneMenu* m_addMenu = nullptr;
};

} // namespace corvane
