/*
 * Turns raw pointer and key events into the life of one pop-up menu. A context press reads the
 * selection at once and starts a short single-shot wait; when that ends, the probe either gives up
 * or shows the panel beside the point. From then on a lifetime timer, a poll of the host's windows
 * and further raw presses can each close it through hide(), which also stops the three timers. The
 * card's frame is kept in the bottom-left space and serves placement, hit-testing and resizing
 * alike, so the model's layout and that frame have to change together.
 */
#include "quickmenu/QuickMenuController.h"

#include "kit/app/Log.h"
#include "kit/settings/AppSettings.h"
#include "platform/RawInputMonitor.h"
#include "platform/X11PopupMenus.h"
#include "quickmenu/QuickMenuPanel.h"
#include "quickmenu/QuickMenuPlacement.h"
#include "quickmenu/ShortcutLabel.h"
#include "shell/DesktopAppearance.h"
#include "shortcuts/GlobalShortcuts.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace corvane {

namespace {
constexpr qreal panelMargin = QuickMenuView::margin;
constexpr qreal boundsInset = 8;

// The axis for flipping between the two coordinate spaces; 0 when there is no primary screen.
qreal primaryHeight() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}
} // namespace

QuickMenuController::QuickMenuController(AppSettings& settings, Peek peek, std::function<bool()> isBusy,
                                         std::function<void(QuickCommand)> onCommand,
                                         const GlobalShortcuts* shortcuts, DesktopAppearance* appearance,
                                         QObject* parent)
    : QObject(parent), m_settings(settings), m_peek(std::move(peek)), m_isBusy(std::move(isBusy)),
      m_onCommand(std::move(onCommand)), m_shortcuts(shortcuts), m_appearance(appearance) {
    // The panel reports points with a top-left origin, so both callbacks flip them before they
    // reach the handlers that raw events use too.
    m_panel = std::make_unique<QuickMenuPanel>(
        m_model, [this](QPointF p) { hovered(toBottomLeft(p)); },
        [this](QPointF p) { clicked(toBottomLeft(p)); });
    // The QPointer turns the call into nothing once the controller is gone, and an activation that
    // arrives after the menu has closed is dropped.
    m_panel->view().setOnActivate([self = QPointer(this)](const Target& target) {
        if (self && self->isShown())
            self->activate(target);
    });
    m_probe.setSingleShot(true);
    m_probe.setInterval(probeDelayMs);
    connect(&m_probe, &QTimer::timeout, this, &QuickMenuController::probe);
    m_lifetime.setSingleShot(true);
    m_lifetime.setInterval(lifetimeMs);
    connect(&m_lifetime, &QTimer::timeout, this, &QuickMenuController::hide);
    m_hostMenuWatch.setInterval(hostMenuPollMs);
    connect(&m_hostMenuWatch, &QTimer::timeout, this, &QuickMenuController::watchHostMenu);
    // A menu on screen takes a new colour scheme at once, as the panel and the toast do.
    if (m_appearance)
        connect(m_appearance, &DesktopAppearance::changed, this, [this] {
            if (isShown())
                m_panel->view().setEnvironment(environment());
        });
}

QuickMenuController::~QuickMenuController() = default;

QPointF QuickMenuController::toBottomLeft(QPointF topLeft) {
    return QuickMenuPlacement::toBottomLeft(topLeft, primaryHeight());
}

QPointF QuickMenuController::toTopLeft(QPointF bottomLeft) {
    return QuickMenuPlacement::toBottomLeft(bottomLeft, primaryHeight()); // the flip is its own inverse
}

// Later calls return at once; otherwise the setting's signal would be connected again and each
// change handled twice.
void QuickMenuController::start() {
    if (m_started)
        return;
    m_started = true;
    connect(&m_settings, &AppSettings::showsContextMenuChanged, this,
            &QuickMenuController::applyWatchSetting);
    applyWatchSetting();
}

bool QuickMenuController::isWatching() const {
    return m_monitor && m_monitor->isActive();
}

// Brings the monitor in line with the setting, and can be called repeatedly: a monitor that
// already exists is left alone.
void QuickMenuController::applyWatchSetting() {
    if (!m_settings.showsContextMenu()) {
        hide();
        m_monitor.reset(); // closes its connection: no event selection remains
        return;
    }
    if (m_monitor)
        return;
    // Held locally until it has started, so a failed start leaves m_monitor null and the next
    // change of the setting tries again. The flag keeps the log to a single line over such
    // retries.
    auto monitor = std::make_unique<RawInputMonitor>();
    if (!monitor->start()) {
        if (!m_loggedNoX11)
            qCInfo(lcApp, "Quick menu off: no X11 input events on this desktop");
        m_loggedNoX11 = true;
        return;
    }
    connect(monitor.get(), &RawInputMonitor::buttonPressed, this, &QuickMenuController::rawButton);
    connect(monitor.get(), &RawInputMonitor::keyPressed, this, [this] {
        if (isShown())
            hide();
    });
    m_monitor = std::move(monitor);
}

// Sorts a press seen anywhere on the desktop: wheel closes, context opens anew, left or middle
// goes to clicked(). Other buttons, such as 8, do nothing.
void QuickMenuController::rawButton(int button, QPoint rootDevicePosition) {
    const QPointF point = toBottomLeft(QPointF(RawInputMonitor::toLogical(rootDevicePosition)));
    // Presses over the panel reach it as ordinary mouse events.
    if (isShown() && m_panel->frameGeometry().contains(RawInputMonitor::toLogical(rootDevicePosition)))
        return;
    // X11 reports scrolling as presses of buttons 4 to 7. They return here whether or not a menu
    // is shown, so a scroll does not cancel a waiting probe when nothing is on screen.
    if (button >= 4 && button <= 7) { // wheel
        if (isShown())
            hide();
        return;
    }
    const bool context =
        button == 3 ||
        (button == 1 && QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
    if (context)
        contextMenuRequested(point);
    else if (button == 1 || button == 2)
        clicked(point);
}

// Hiding first also stops a probe still waiting, so of two quick context presses only the second
// can open the menu, at its own point and a full delay after it.
void QuickMenuController::contextMenuRequested(QPointF point) {
    hide();
    if (!m_settings.showsContextMenu() || (m_isBusy && m_isBusy()))
        return;
    m_probePoint = point;
    // Asked now, not after the wait: the host's own context menu takes the accessibility focus as it
    // opens, and the selection is no longer the focused element's by then.
    m_probePeek = m_peek ? m_peek(toTopLeft(point)) : std::nullopt;
    m_probe.start();
}

// Asks about being busy a second time, as that may have changed during the wait. The stored peek
// is taken out as it is read, so one selection serves one probe at most.
void QuickMenuController::probe() {
    if (m_isBusy && m_isBusy())
        return;
    if (!QGuiApplication::primaryScreen())
        return;
    const auto peeked = std::exchange(m_probePeek, std::nullopt);
    if (!peeked || m_settings.isExcluded(peeked->bundleID))
        return;
    show(m_probePoint);
}

// With no menu on screen, a click only cancels the waiting probe. With one, the card's frame
// decides rather than the panel's: a click in the margin around the card closes the menu, while
// one on the header or a separator has no target and leaves it open.
void QuickMenuController::clicked(QPointF point) {
    if (!isShown()) {
        m_probe.stop();
        return;
    }
    if (!m_glass.contains(point)) {
        hide();
        return;
    }
    const QuickMenuLayout layout = m_model.layout();
    // In the bottom-left space the rectangle's bottom() is its largest y, which is the card's
    // upper edge on screen. With left 100 and bottom() 800, the point (150, 740) becomes (50, 60)
    // in the card, inside the slot that spans 46 to 72 when a command comes first.
    const QPointF card(point.x() - m_glass.left(), m_glass.bottom() - point.y());
    if (const auto target = layout.target(card))
        activate(*target);
}

void QuickMenuController::hovered(QPointF point) {
    if (!isShown())
        return;
    std::optional<Target> target;
    if (m_glass.contains(point)) {
        const QPointF card(point.x() - m_glass.left(), m_glass.bottom() - point.y());
        target = m_model.layout().target(card);
    }
    // Also runs without a target, so moving onto the margin, the header or a separator clears the
    // highlight.
    m_model.setHovered(target);
}

void QuickMenuController::show(QPointF point) {
    const qreal h = primaryHeight();
    QScreen* screen = nullptr;
    // A point that lies on no screen falls back to the primary one; without that either, nothing
    // is shown.
    for (QScreen* s : QGuiApplication::screens())
        if (QuickMenuPlacement::toBottomLeft(QRectF(s->geometry()), h).contains(point))
            screen = s;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The model is brought to its opening state before the layout's size is read below. With the
    // language list still open from an earlier showing, the card would be placed at the taller
    // size.
    m_model.setTarget(m_settings.targetLanguage());
    m_model.setRows(QuickMenu::rows(m_settings.targetLanguage()));
    m_model.setLanguageListOpen(false);
    m_model.setHovered(std::nullopt);
    m_model.setShortcuts(currentShortcuts());

    m_panel->view().setEnvironment(environment());
    m_model.nextShowing();

    const QRectF visible = QuickMenuPlacement::toBottomLeft(QRectF(screen->availableGeometry()), h);
    m_glass = QuickMenuPlacement::glassFrame(m_model.layout().size(), point, visible);
    placePanel();
    m_panel->show();
    m_panel->raise();

    m_lifetime.start();
    // Both are starting values for watchHostMenu() and are set afresh for each showing. A flag
    // left over from the last one would close the menu at the first poll that finds no host menu.
    m_sawHostMenu = false;
    m_activeAtShow = X11PopupMenus::activeWindow();
    m_hostMenuWatch.start();
}

ThemeEnvironment QuickMenuController::environment() const {
    ThemeEnvironment environment;
    environment.palette = surfacePalette(m_settings, m_appearance);
    environment.reducesMotion = reducesMotion(m_settings, m_appearance);
    return environment;
}

// The panel is larger than the card by the margin on each side. Rounding outward to whole pixels
// keeps a fractional frame from being cut off.
void QuickMenuController::placePanel() {
    const QRectF panel = m_glass.adjusted(-panelMargin, -panelMargin, panelMargin, panelMargin);
    m_panel->setGeometry(QuickMenuPlacement::toTopLeft(panel, primaryHeight()).toAlignedRect());
}

QList<quint64> QuickMenuController::ownWindows() const {
    return {quint64(m_panel->winId())};
}

void QuickMenuController::watchHostMenu() {
    if (!isShown())
        return;
    if (X11PopupMenus::activeWindow() != m_activeAtShow) {
        hide(); // another window was activated
        return;
    }
    // The host's menu may open after this one, so its absence counts as closing only once a poll
    // has seen it open.
    const bool open = X11PopupMenus::hostMenuShown(ownWindows());
    if (open)
        m_sawHostMenu = true;
    else if (m_sawHostMenu)
        hide();
}

// The language-list row keeps the menu open and resizes it; a command closes it and fires later.
void QuickMenuController::activate(const Target& target) {
    if (!target.command) {
        m_model.toggleLanguageList();
        const qreal h = primaryHeight();
        QRectF bounds;
        for (QScreen* s : QGuiApplication::screens()) {
            const QRectF frame = QuickMenuPlacement::toBottomLeft(QRectF(s->geometry()), h);
            const QRectF overlap = frame.intersected(m_glass);
            // The screen holding most of the card (the first on a tie).
            if (!overlap.isEmpty() && (bounds.isNull() || overlap.width() * overlap.height() >
                                                              bounds.intersected(m_glass).width() *
                                                                  bounds.intersected(m_glass).height()))
                bounds = QuickMenuPlacement::toBottomLeft(QRectF(s->availableGeometry()), h);
        }
        if (bounds.isNull())
            bounds = m_glass;
        // Keeps the resized card 8 units from each edge of the usable area: one from 0 to 1920
        // across becomes 8 to 1912.
        bounds.adjust(boundsInset, boundsInset, -boundsInset, -boundsInset);
        m_glass = QuickMenuPlacement::resized(m_glass, m_model.layout().size(), bounds);
        placePanel();
        return;
    }
    // Copied because the delayed call runs after the caller's target may be gone.
    const QuickCommand command = *target.command;
    hide();
    // With this object as the timer's context, the call is dropped if the controller is destroyed
    // during the delay.
    QTimer::singleShot(fireDelayMs, this, [this, command] {
        if (m_onCommand)
            m_onCommand(command);
    });
}

// Stops the timers even when no panel is visible, since a probe may be waiting with nothing on
// screen yet.
void QuickMenuController::hide() {
    m_probe.stop();
    m_lifetime.stop();
    m_hostMenuWatch.stop();
    m_model.setHovered(std::nullopt);
    if (m_panel->isVisible())
        m_panel->hide();
}

bool QuickMenuController::isShown() const {
    return m_panel->isVisible();
}

// A command without a usable binding is left out of the result, which is empty when no shortcut
// source was given.
QHash<QuickCommand, QString> QuickMenuController::currentShortcuts() const {
    QHash<QuickCommand, QString> out;
    if (!m_shortcuts)
        return out;
    const std::pair<QuickCommand, ShortcutName> pairs[] = {
        {QuickCommand::correct(), ShortcutName::correct},
        {QuickCommand::translate(), ShortcutName::translate},
        {QuickCommand::rephrase(), ShortcutName::rephrase},
    };
    for (const auto& [command, name] : pairs)
        // A row offers only keys that really work.
        if (const ShortcutBinding binding = m_shortcuts->binding(name); binding.isBound() && binding.keys)
            out.insert(command, ShortcutLabel::pretty(ShortcutBindingText::boundKeys(binding)));
    return out;
}

} // namespace corvane
