/*
 * Puts an icon in the system tray and opens a popup menu under it, with a second, short-lived
 * popup for the onboarding tip. A tray click goes through toggle(), which closes an open popover
 * or else asks for fresh progress, sizes the popup, places it and shows it. The popover and its
 * view live as long as the controller and take snapshots even while hidden; the tray icon and the
 * tip come and go. Each hide of the popover restarts a timer that toggle() reads to tell a closing
 * click from an opening one.
 */
#include "menubar/StatusItemController.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneMark.h"
#include "designsystem/WindowCut.h"
#include "kit/app/Log.h"
#include "kit/progress/ProgressModel.h"
#include "kit/settings/AppSettings.h"
#include "menubar/StatusItemPlacement.h"
#include "platform/Compositor.h"
#include "shell/DesktopAppearance.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace corvane {

namespace {

// A click on the tray icon closes an open popup before the icon reports it: within this time, the
// report is the same click and must not open the popup again.
constexpr qint64 reopenGuardMs = 250;

// A frameless popup that tells its owner when it closes, cut to its rounded card without a compositor.
class PopupWindow : public QWidget {
public:
    explicit PopupWindow(std::function<void()> onHide)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
          m_onHide(std::move(onHide)) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Holds the window at the layout's size hint, so a popover whose content grows or shrinks
        // while open is resized with it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        new WindowCut(this, systemCompositor(), [this] {
            return continuousRoundedRect(QRectF(rect()), MenuPopoverView::cornerRadius);
        });
    }

protected:
    // Runs however the popup goes away, by an outside click or by hide(), so the owner needs no
    // second path to learn of it.
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        if (m_onHide)
            m_onHide();
    }

private:
    std::function<void()> m_onHide;
};

} // namespace

StatusItemController::StatusItemController(AppSettings& settings, MenuActions actions,
                                           std::function<void()> refreshProgress,
                                           DesktopAppearance* appearance, QObject* parent)
    : QObject(parent), m_settings(settings), m_refreshProgress(std::move(refreshProgress)),
      m_appearance(appearance) {
    m_popover = std::make_unique<PopupWindow>([this] { m_sinceClosed.start(); });
    m_popover->setAccessibleName(QStringLiteral("Corvane"));
    m_view = new MenuPopoverView(m_settings, wrapped(std::move(actions)), m_popover.get());
    m_popover->layout()->addWidget(m_view);
    if (m_appearance)
        connect(m_appearance, &DesktopAppearance::changed, this, &StatusItemController::updateIcon);
    // The popover moves as little as the app's own level and the desktop ask.
    const auto followMotion = [this] {
        // Works on a copy and hands it over only when it differs, since the desktop's signal also
        // fires for changes that leave motion as it was.
        ThemeEnvironment environment = m_view->environment();
        environment.reducesMotion = reducesMotion(m_settings, m_appearance);
        if (!(environment == m_view->environment()))
            m_view->setEnvironment(environment);
    };
    connect(&m_settings, &AppSettings::animationLevelChanged, this, followMotion);
    if (m_appearance)
        connect(m_appearance, &DesktopAppearance::changed, this, followMotion);
    followMotion();
}

// The tip has no parent widget, so nothing else would free it. It is deleted directly because a
// close defers the deletion to an event loop that may no longer run.
StatusItemController::~StatusItemController() {
    if (m_tip)
        delete m_tip.data();
}

// Each wrapped action hides the popover before it runs, so a window it opens does not compete with
// a popup holding the input grab. The action still runs if the controller is gone by then.
MenuActions StatusItemController::wrapped(MenuActions actions) {
    const auto closingFirst = [this](std::function<void()> action) {
        return [self = QPointer(this), action = std::move(action)] {
            if (self)
                self->m_popover->hide();
            action();
        };
    };
    actions.startReview = closingFirst(std::move(actions.startReview));
    actions.installUpdate = closingFirst(std::move(actions.installUpdate));
    actions.openProgress = closingFirst(std::move(actions.openProgress));
    actions.openSettings = closingFirst(std::move(actions.openSettings));
    return actions;
}

QIcon StatusItemController::icon(bool darkDesktop) {
    QIcon icon;
    const QColor ink = darkDesktop ? QColor(Qt::white) : QColor(0x1C, 0x1C, 0x28);
    // Draws the path anew at each size, so the tray host need not scale one bitmap.
    for (int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(CorvaneMark::statusIconPath(QSizeF(side, side)), ink);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void StatusItemController::updateIcon() {
    if (m_tray)
        m_tray->setIcon(icon(m_appearance && m_appearance->isDark()));
}

void StatusItemController::setVisible(bool visible) {
    if (visible == isVisible())
        return;
    if (!visible) {
        m_popover->hide();
        closeTip();
        m_tray.reset();
        return;
    }
    // Every showing makes a new tray object, so the icon and the click connection are set up again
    // here; the old connection went with the old object.
    m_tray = std::make_unique<QSystemTrayIcon>();
    m_tray->setToolTip(QStringLiteral("Corvane"));
    updateIcon();
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                    toggle();
            });
    m_tray->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable() && !m_reportedNoTrayHost) {
        // Set before the hook runs and never cleared, so hiding and showing the icon again does
        // not report twice.
        m_reportedNoTrayHost = true;
        qCInfo(lcApp, "No tray host: the settings window stands in for the tray icon");
        if (m_onNoTrayHost)
            m_onNoTrayHost();
    }
}

bool StatusItemController::isPopoverShown() const {
    return m_popover->isVisible();
}

void StatusItemController::toggle() {
    if (!m_tray)
        return;
    closeTip();
    if (m_popover->isVisible()) {
        m_popover->hide();
        return;
    }
    // If a press on the icon closes the popover and the tray reports the click 80 ms later, 80 <
    // 250 and it stays closed; a click after 400 ms opens it. Before the first close the timer is
    // invalid and the guard is skipped.
    if (m_sinceClosed.isValid() && m_sinceClosed.elapsed() < reopenGuardMs)
        return;
    if (m_refreshProgress)
        m_refreshProgress();
    // Sized before it is placed and placed before it is shown, so it does not appear elsewhere and
    // jump.
    m_popover->adjustSize();
    place(*m_popover);
    m_popover->show();
    m_popover->activateWindow();
}

void StatusItemController::place(QWidget& popup) {
    const QRect icon =
        StatusItemPlacement::iconOrPointer(m_tray ? m_tray->geometry() : QRect(), QCursor::pos());
    // No screen contains the point when the icon's centre lies outside them all; the primary
    // screen then serves, and a fixed rectangle if there is none.
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    popup.move(StatusItemPlacement::popoverOrigin(icon, popup.sizeHint(), available));
}

void StatusItemController::showOnboardingTip(const ShortcutBinding& shortcut,
                                             std::function<void()> onReplay) {
    if (!m_tray || !m_tipFactory)
        return;
    closeTip();
    // The empty callback keeps the tip's closing from starting the reopen timer, so a click on the
    // icon that dismisses the tip can still open the popover.
    auto* tip = new PopupWindow({});
    tip->setAttribute(Qt::WA_DeleteOnClose);
    // This closure may be held by the tip's own content. Closing only schedules the tip's
    // deletion, so `onReplay` is still there to call afterwards.
    auto replay = [self = QPointer(this), onReplay = std::move(onReplay)] {
        if (self)
            self->closeTip();
        if (onReplay)
            onReplay();
    };
    tip->layout()->addWidget(m_tipFactory(shortcut, std::move(replay)));
    m_tip = tip;
    tip->adjustSize();
    place(*tip);
    tip->show();
}

void StatusItemController::closeTip() {
    if (m_tip)
        m_tip->close(); // deletes itself; the pointer clears
}

void StatusItemController::showProgressOf(ProgressModel& model) {
    connect(&model, &ProgressModel::snapshotChanged, this,
            [this, model = &model] { setSnapshot(model->snapshot()); });
    setSnapshot(model.snapshot());
}

void StatusItemController::setSnapshot(const ProgressSnapshot& snapshot) {
    m_view->setSnapshot(snapshot);
}

void StatusItemController::setUpdateReminder(const std::optional<QString>& version) {
    m_view->setUpdateReminder(version);
}

} // namespace corvane
