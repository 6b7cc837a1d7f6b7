#pragma once

#include "kit/settings/AppSettings.h"
#include "kit/update/UpdateStatus.h"

#include <QWidget>
#include <functional>

namespace corvane {

class LinkButton;
class SettingsGroup;
class SettingsRow;

// "Général": login item and tray icon, how the panel opens and looks, and the update rows while an update
// channel works. Every control writes its AppSettings property and follows it. GUI thread.
class GeneralPane : public QWidget {
    Q_OBJECT

public:
    GeneralPane(AppSettings& settings, UpdateStatus& updates, const QString& version,
                std::function<void()> checkForUpdates, QWidget* parent = nullptr);

    SettingsGroup* updatesGroup() const { return m_updates; }
    SettingsRow* versionRow() const { return m_versionRow; }

private:
    void refreshUpdates();

    UpdateStatus& m_status;
    QString m_version;
    SettingsGroup* m_updates = nullptr;
    SettingsRow* m_versionRow = nullptr;
    LinkButton* m_versionLink = nullptr;
};

} // namespace corvane
