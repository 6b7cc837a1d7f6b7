#pragma once

#include "menubar/MenuActions.h"
#include "menubar/MenuPopoverView.h"
#include "shortcuts/ShortcutBinding.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

namespace corvane {

class AppSettings;
class DesktopAppearance;
class ProgressModel;

// The application's one permanent presence: an icon in the desktop's tray (XEmbed or StatusNotifier,
// through QSystemTrayIcon) that opens and closes the menu popover, and can show the onboarding's tip
// under it once. The popover is a frameless popup under the icon (or at the pointer when the tray host
// reports no geometry); a click outside closes it. Without a tray host the shortcuts keep working and
// `onNoTrayHost` runs once when the item is asked for (the shell opens the settings window there).
//
// The popover shows the live progress model it follows (showProgressOf: streak, week, daily goal, due
// cards, drawn again at each change of the model) and the pending update (setUpdateReminder); each
// opening asks `refreshProgress` for a new snapshot without waiting for it.
// Threads: GUI thread.
class StatusItemController : public QObject {
    Q_OBJECT

public:
    // Builds the tip's content for the correct shortcut's binding and a replay action.
    using TipFactory = std::function<QWidget*(const ShortcutBinding&, std::function<void()> replay)>;

    // `appearance` (may be null: a light tray is assumed) chooses the light or dark mark.
    StatusItemController(AppSettings& settings, MenuActions actions, std::function<void()> refreshProgress,
                         DesktopAppearance* appearance = nullptr, QObject* parent = nullptr);
    ~StatusItemController() override;

    // Adds or removes the tray icon (the settings' showsMenuBarIcon). Hiding closes both popovers.
    void setVisible(bool visible);
    bool isVisible() const { return m_tray != nullptr; }
    // The icon's action: closes the tip, then closes the popover when it is open, else opens it.
    void toggle();
    void showOnboardingTip(const ShortcutBinding& shortcut, std::function<void()> onReplay);

    void setTipFactory(TipFactory factory) { m_tipFactory = std::move(factory); }
    void setOnNoTrayHost(std::function<void()> hook) { m_onNoTrayHost = std::move(hook); }
    // Shows `model`'s snapshot now and after each of its changes; the model must outlive the item.
    void showProgressOf(ProgressModel& model);
    void setSnapshot(const ProgressSnapshot& snapshot);
    void setUpdateReminder(const std::optional<QString>& version);

    bool isPopoverShown() const;
    bool isTipShown() const { return m_tip && m_tip->isVisible(); }
    QWidget* popoverWindow() const { return m_popover.get(); }
    MenuPopoverView& popoverView() const { return *m_view; }
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }

    // The mark at the tray's usual sizes, white on a dark desktop and ink on a light one.
    static QIcon icon(bool darkDesktop);

private:
    MenuActions wrapped(MenuActions actions);
    void place(QWidget& popup);
    void closeTip();
    void updateIcon();

    AppSettings& m_settings;
    std::function<void()> m_refreshProgress;
    QPointer<DesktopAppearance> m_appearance;
    std::unique_ptr<QWidget> m_popover;
    MenuPopoverView* m_view = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QPointer<QWidget> m_tip;
    TipFactory m_tipFactory;
    std::function<void()> m_onNoTrayHost;
    bool m_reportedNoTrayHost = false;
    QElapsedTimer m_sinceClosed; // a click on the icon that closed the popup must not reopen it
};

} // namespace corvane
