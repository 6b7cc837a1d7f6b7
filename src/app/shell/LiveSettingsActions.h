#pragma once

#include "kit/settings/AppSettings.h"
#include "kit/settings/ExcludedApp.h"
#include "settings/SettingsActions.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace corvane {

class AppEnvironment;
class UpdaterModel;

// What the settings window's three actions do in the application: "Ajouter" asks which application to
// exclude and adds it; "Effacer" asks to confirm, then clears the history, and shows a failure instead of
// swallowing it; the update row starts a check the user asked for. Threads: GUI thread; the clearing runs
// on it as a task that nobody awaits, so it reports its own failure.
namespace LiveSettingsActions {

// The questions the actions ask the user; the application's are message boxes and the picker.
struct Dialogs {
    std::function<std::optional<ExcludedApp>()> pickApp;
    std::function<bool()> confirmClear;                          // true only on "Effacer"
    std::function<void(const QString& detail)> showClearFailure; // the failure's description
};

// The actions over these services. `clearHistory` rethrows the store's failure.
SettingsActions make(AppSettings& settings, std::function<QCoro::Task<>()> clearHistory,
                     UpdaterModel& updater, Dialogs dialogs);
// The application's: its environment's services, its message boxes and picker, parented to the window in
// front when they open.
SettingsActions make(AppEnvironment& environment);
Dialogs liveDialogs();

// The confirmation of "Effacer": warning, "Effacer" (destructive) then "Annuler", Escape cancels.
std::unique_ptr<QMessageBox> clearConfirmation(QWidget* parent);
// The failure: critical, its one default button.
std::unique_ptr<QMessageBox> clearFailure(const QString& detail, QWidget* parent);

} // namespace LiveSettingsActions
} // namespace corvane
