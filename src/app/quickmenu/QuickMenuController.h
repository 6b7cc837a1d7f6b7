#pragma once

#include "design/ThemeEnvironment.h"
#include "kit/models/QuickCommand.h"
#include "kit/session/CapturedSelection.h"
#include "quickmenu/QuickMenuModel.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class AppSettings;
class DesktopAppearance;
class GlobalShortcuts;
class QuickMenuPanel;
class RawInputMonitor;

// The quick menu: a right-click (or Ctrl+left-click) on selected text in another application opens it
// beside the pointer, next to the host's own context menu; choosing a command runs it on the panel.
//
// The click is watched through XInput2 raw events on a connection of the monitor's own, installed only
// while the showsContextMenu setting is on; it is never consumed, and of keys only "a key was pressed"
// is looked at. A context click waits 0.12 s (a plain click meanwhile cancels it), then asks `peek`
// what lies under the pointer: no selection, or an excluded application, shows nothing. While shown,
// the menu closes on a click outside its card, a key or wheel anywhere, another window activated, 30 s
// untouched, or the host's pop-up menu closing (checked every 0.25 s). A chosen command closes the menu
// at once and reaches `onCommand` 0.12 s later. Nothing is reported to the user when the menu does not
// appear. Without an X server (Wayland only) the quick menu is off and the log says so.
//
// Points are global screen coordinates with a bottom-left origin (QuickMenuPlacement), converted once
// where they come in; `peek` takes top-left logical coordinates.
// Threads: GUI thread; every monitor and timer calls back there.
class QuickMenuController : public QObject {
    Q_OBJECT

public:
    using Peek = std::function<std::optional<SelectionPeek>(QPointF topLeftPoint)>;
    using Target = QuickMenuLayout::Target;

    static constexpr int probeDelayMs = 120;
    static constexpr int fireDelayMs = 120;
    static constexpr int lifetimeMs = 30000;
    static constexpr int hostMenuPollMs = 250;

    // `shortcuts` (may be null) gives the rows' shortcut labels; `appearance` (may be null) the
    // desktop's colour scheme for the system panel theme and its motion setting.
    QuickMenuController(AppSettings& settings, Peek peek, std::function<bool()> isBusy,
                        std::function<void(QuickCommand)> onCommand,
                        const GlobalShortcuts* shortcuts = nullptr, DesktopAppearance* appearance = nullptr,
                        QObject* parent = nullptr);
    ~QuickMenuController() override;

    // Starts watching for context clicks, and follows the setting from then on.
    void start();
    // Closes the menu and cancels a pending probe; safe at any time.
    void hide();

    bool isShown() const;
    bool isProbing() const { return m_probe.isActive(); }
    bool isWatching() const;
    QRectF glass() const { return m_glass; }
    QuickMenuModel& model() { return m_model; }
    QuickMenuPanel& panel() const { return *m_panel; }

    // What the event sources call, in bottom-left global coordinates.
    void contextMenuRequested(QPointF point);
    void clicked(QPointF point);
    void hovered(QPointF point);
    void show(QPointF point);
    void activate(const Target& target);

    // The labels of the recorded correct, translate and rephrase shortcuts.
    QHash<QuickCommand, QString> currentShortcuts() const;

    // Global top-left logical coordinates <-> the bottom-left space, around the primary screen.
    static QPointF toBottomLeft(QPointF topLeft);
    static QPointF toTopLeft(QPointF bottomLeft);

private:
    void applyWatchSetting();
    void rawButton(int button, QPoint rootDevicePosition);
    void probe();
    void watchHostMenu();
    void placePanel();
    ThemeEnvironment environment() const;
    QList<quint64> ownWindows() const;

    AppSettings& m_settings;
    Peek m_peek;
    std::function<bool()> m_isBusy;
    std::function<void(QuickCommand)> m_onCommand;
    const GlobalShortcuts* m_shortcuts;
    QPointer<DesktopAppearance> m_appearance;
    QuickMenuModel m_model;
    std::unique_ptr<QuickMenuPanel> m_panel;
    std::unique_ptr<RawInputMonitor> m_monitor;
    bool m_started = false;
    bool m_loggedNoX11 = false;
    QTimer m_probe;
    QTimer m_lifetime;
    QTimer m_hostMenuWatch;
    QPointF m_probePoint;
    std::optional<SelectionPeek> m_probePeek;
    QRectF m_glass;
    bool m_sawHostMenu = false;
    std::optional<quint64> m_activeAtShow;
};

} // namespace corvane
