/*
 * Connects the settings window's actions to the application's services. The general make() works
 * with whatever dialogs it is given, while the environment's version supplies the real ones from
 * liveDialogs(). Clearing the history passes through a confirmation, then a coroutine that catches
 * its own failure and shows it. The actions hold references to the settings and the updater, which
 * must outlive them.
 */
#include "shell/LiveSettingsActions.h"

#include "kit/app/CorvaneError.h"
#include "shell/AppEnvironment.h"
#include "shell/ExcludedAppPicker.h"
#include "shell/UpdaterModel.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace corvane::LiveSettingsActions {

namespace {

// Started and forgotten: a failure is shown here, never lost.
QCoro::Task<> clearAndReport(std::function<QCoro::Task<>()> clearHistory,
                             std::function<void(const QString&)> showFailure) {
    // Both callables were taken by value, so the coroutine owns its copies and can still use them
    // after the action that started it has returned. An exception leaving this body would reach
    // nobody, since the task is dropped.
    try {
        co_await clearHistory();
    } catch (...) {
        showFailure(userDescription(std::current_exception(), CorvaneError::storageFailed({})));
    }
}

// An open modal dialog comes first, so that a new box belongs to it and not to the window it
// blocks. The result is null when no window of the application is active, and the box then has no
// parent.
QWidget* frontWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

SettingsActions make(AppSettings& settings, std::function<QCoro::Task<>()> clearHistory,
                     UpdaterModel& updater, Dialogs dialogs) {
    SettingsActions actions;
    actions.pickExcludedApp = [&settings, pick = dialogs.pickApp] {
        if (const std::optional<ExcludedApp> app = pick())
            settings.exclude(*app); // already excluded: nothing is added
    };
    actions.clearHistory = [clearHistory = std::move(clearHistory), confirm = dialogs.confirmClear,
                            showFailure = dialogs.showClearFailure] {
        // The callables are passed as copies, so the action keeps its own and can run again.
        if (confirm())
            clearAndReport(clearHistory, showFailure);
    };
    actions.checkForUpdates = [&updater] { updater.checkForUpdates(); };
    return actions;
}

SettingsActions make(AppEnvironment& environment) {
    // The environment is captured by reference and must outlive the actions.
    return make(
        *environment.settings, [&environment] { return environment.clearHistory(); }, *environment.updater,
        liveDialogs());
}

Dialogs liveDialogs() {
    return Dialogs{
        .pickApp = [] { return ExcludedAppPicker::ask(frontWindow()); },
        .confirmClear =
            [] {
                // The box belongs to this pointer despite having a parent: it is destroyed on
                // return and leaves the parent's children by itself.
                const auto box = clearConfirmation(frontWindow());
                box->exec();
                // With custom buttons the value of exec() does not identify a choice, so the
                // clicked button's role is read. Escape counts as the cancel button and gives
                // false.
                return box->buttonRole(box->clickedButton()) == QMessageBox::DestructiveRole;
            },
        .showClearFailure = [](const QString& detail) { clearFailure(detail, frontWindow())->exec(); },
    };
}

std::unique_ptr<QMessageBox> clearConfirmation(QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Effacer l'historique"),
                                             QStringLiteral("Effacer l'historique des corrections ?"),
                                             QMessageBox::NoButton, parent);
    box->setInformativeText(QStringLiteral(
        "Le texte de toutes tes phrases et tes cartes de révision seront supprimés. Ton niveau, "
        "tes XP et ta série sont conservés. Cette action est irréversible."));
    box->addButton(QStringLiteral("Effacer"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    // Enter cancels as well, so a reflex keystroke does not erase anything.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return box;
}

// The caller owns the box and must keep the returned pointer until exec() has ended.
std::unique_ptr<QMessageBox> clearFailure(const QString& detail, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Effacer l'historique"),
                                             QStringLiteral("L'historique n'a pas pu être effacé"),
                                             QMessageBox::Ok, parent);
    box->setInformativeText(QStringLiteral("Tes phrases et tes cartes sont toujours là. ") + detail);
    return box;
}

} // namespace corvane::LiveSettingsActions
