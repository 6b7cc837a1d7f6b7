#pragma once

#include "designsystem/ThemedWidget.h"
#include "kit/session/SessionTimer.h"
#include "panel/PanelActions.h"

#include <QPointer>
#include <QUuid>
#include <functional>
#include <memory>

namespace corvane {

class AppSettings;
class AssistSession;
class DesktopAppearance;
class LoadingPill;
class PanelViewport;
class ResultPanel;
class SpeechPlayer;

// What the panel window shows, from the session's phase: nothing, the loading pill (for at most 2.3 s
// after the selection was captured), the failure card or the result panel; with the margin of 36 on
// every side where the cards' halo and shadow draw. It reports its whole size (glass plus margins) each
// time it changes; the controller sizes and places the window from it.
//
// Its palette (for the "system" theme) and its reduce-motion state follow the desktop's appearance live.
//
// Threads: GUI thread. Follows the session's coalesced change signal, the settings, the viewport and the
// desktop's appearance.
class PanelRootView : public ThemedWidget {
    Q_OBJECT

public:
    enum class Content { placeholder, pill, failure, result };

    PanelRootView(AssistSession& session, AppSettings& settings, PanelViewport& viewport,
                  std::shared_ptr<SessionTimer> timer, const PanelActions& actions,
                  DesktopAppearance* appearance = nullptr, QWidget* parent = nullptr);
    ~PanelRootView() override;

    // Where sizes are reported (margins included).
    void setSizeCallback(std::function<void(QSizeF)> callback) { m_onSize = std::move(callback); }
    // The player the result bodies read with; its reading redraws them. None: nothing is read.
    void setPlayer(SpeechPlayer* player);
    // Overrides the environment the root derives (still renders: static backdrop, manual clock).
    void setFixedEnvironment(std::optional<ThemeEnvironment> environment);

    // Rebuilds from the current state at once (also what the change signals do).
    void refresh();
    Content content() const { return m_content; }
    QWidget* contentWidget() const { return m_widget; }
    bool hasPanelOpened() const { return m_hasPanelOpened; }
    // The glass rectangle inside the root.
    QRectF glassRect() const;

    // How long the pill stays alone before the result panel opens on a request still loading.
    static constexpr double pillAlone = 2.3;

private:
    ThemeEnvironment derivedEnvironment() const;
    void selectionMayHaveChanged();
    void place();

    AssistSession& m_session;
    AppSettings& m_settings;
    PanelViewport& m_viewport;
    std::shared_ptr<SessionTimer> m_timer;
    PanelActions m_actions;
    QPointer<DesktopAppearance> m_appearance;
    std::function<void(QSizeF)> m_onSize;
    std::optional<ThemeEnvironment> m_fixedEnvironment;
    QPointer<SpeechPlayer> m_player;

    Content m_content = Content::placeholder;
    QWidget* m_widget = nullptr;
    std::optional<QUuid> m_selectionId;
    bool m_hasPanelOpened = false;
    std::shared_ptr<SessionTimerToken> m_opening;
    QSizeF m_reported;
};

} // namespace corvane
