/*
 * Keeps one child widget in step with the session's phase and reports the size the window needs
 * for it. Change signals lead to refresh(), which derives the environment, replaces the child only
 * if its kind or error no longer fits, feeds it current data and then calls place(). A timer
 * started for each new selection decides when a request that is still loading moves from the pill
 * to the result panel.
 */
#include "panel/PanelRootView.h"

#include "design/CorvaneMetrics.h"
#include "designsystem/PopIn.h"
#include "kit/session/AssistSession.h"
#include "kit/settings/AppSettings.h"
#include "panel/FailureCard.h"
#include "panel/LoadingPill.h"
#include "panel/PanelViewport.h"
#include "panel/ResultPanel.h"
#include "panel/SpeechPlayer.h"
#include "shell/DesktopAppearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace corvane {

namespace {
constexpr double margin = CorvaneMetrics::panelGlowMargin;
} // namespace

PanelRootView::PanelRootView(AssistSession& session, AppSettings& settings, PanelViewport& viewport,
                             std::shared_ptr<SessionTimer> timer, const PanelActions& actions,
                             DesktopAppearance* appearance, QWidget* parent)
    : ThemedWidget(parent), m_session(session), m_settings(settings), m_viewport(viewport),
      m_timer(std::move(timer)), m_actions(actions), m_appearance(appearance) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&session, &AssistSession::changed, this, [this] {
        // This comes before refresh() so that a new selection has already cleared m_hasPanelOpened
        // when the content is chosen; otherwise its loading phase could show the result panel at
        // once.
        selectionMayHaveChanged();
        refresh();
    });
    connect(&settings, &AppSettings::panelThemeChanged, this, &PanelRootView::refresh);
    connect(&settings, &AppSettings::animationLevelChanged, this, &PanelRootView::refresh);
    connect(&viewport, &PanelViewport::changed, this, &PanelRootView::refresh);
    if (appearance)
        connect(appearance, &DesktopAppearance::changed, this, &PanelRootView::refresh);
    // The session may already hold a selection, and no change signal would announce it, so the
    // first state is read here.
    selectionMayHaveChanged();
    refresh();
}

// The scheduled callback captures this, so it must not outlive the view.
PanelRootView::~PanelRootView() {
    if (m_opening)
        m_opening->cancel();
}

void PanelRootView::setPlayer(SpeechPlayer* player) {
    // Dropping the old player's connections keeps it from redrawing this view, and keeps setting
    // the same player twice from doubling them.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (player)
        for (auto signal :
             {&SpeechPlayer::isPlayingChanged, &SpeechPlayer::spokenChanged, &SpeechPlayer::locationChanged})
            connect(player, signal, this, &PanelRootView::refresh);
    refresh();
}

void PanelRootView::setFixedEnvironment(std::optional<ThemeEnvironment> environment) {
    m_fixedEnvironment = std::move(environment);
    refresh();
}

ThemeEnvironment PanelRootView::derivedEnvironment() const {
    // Even a fixed environment takes its height limit from the viewport, so that value in the
    // override has no effect.
    if (m_fixedEnvironment) {
        ThemeEnvironment fixed = *m_fixedEnvironment;
        fixed.maxGlassHeight = m_viewport.maxGlassHeight();
        return fixed;
    }
    ThemeEnvironment env = environment();
    env.palette = surfacePalette(m_settings, m_appearance);
    env.reducesMotion = reducesMotion(m_settings, m_appearance);
    env.maxGlassHeight = m_viewport.maxGlassHeight();
    return env;
}

// Restarts the pill's time alone when the selection's id changes. The session's signal also fires
// for other changes, so an id already being timed or already opened returns early and the delay is
// not extended. Without a selection the timer is cancelled and nothing is scheduled.
void PanelRootView::selectionMayHaveChanged() {
    std::optional<QUuid> id;
    if (m_session.selection())
        id = m_session.selection()->id;
    if (id == m_selectionId && (m_opening || m_hasPanelOpened || !id))
        return;
    m_selectionId = id;
    if (m_opening)
        m_opening->cancel();
    m_opening.reset();
    m_hasPanelOpened = false;
    if (!id)
        return;
    m_opening = m_timer->schedule(pillAlone, [this] {
        m_opening.reset();
        m_hasPanelOpened = true;
        refresh();
    });
}

void PanelRootView::refresh() {
    const ThemeEnvironment env = derivedEnvironment();
    setEnvironment(env);
    const SessionPhase& phase = m_session.phase();
    Content wanted = Content::result;
    if (phase.isFailed())
        wanted = Content::failure;
    else if (phase.isIdle())
        wanted = Content::placeholder;
    else if (phase.isLoading() && !m_hasPanelOpened)
        wanted = Content::pill;

    const auto* failure = qobject_cast<FailureCard*>(m_widget);
    // A failure card receives its error at construction, so a different error needs a new card.
    // The pill and the result panel are updated in place, which keeps their widgets and does not
    // repeat the entrance.
    const bool rebuild = wanted != m_content || !m_widget ||
                         (wanted == Content::failure && !(failure && failure->error() == *phase.error()));
    if (rebuild) {
        delete m_widget;
        m_widget = nullptr;
        m_content = wanted;
        switch (wanted) {
        case Content::placeholder:
            break;
        case Content::pill:
            m_widget = new LoadingPill(this);
            break;
        case Content::failure:
            m_widget = new FailureCard(*phase.error(), m_actions, this);
            break;
        case Content::result:
            m_widget = new ResultPanel(m_actions, this);
            break;
        }
        // Each card, and the pill, makes its entrance as the first element of its group.
        if (m_widget)
            popIn(m_widget, 0);
    }
    setThemeEnvironment(this, env);
    if (auto* pill = qobject_cast<LoadingPill*>(m_widget))
        pill->setWords(m_session.pillWords(), m_session.pillSpokenLabel());
    else if (auto* result = qobject_cast<ResultPanel*>(m_widget)) {
        result->setPlayer(m_player);
        result->update(m_session, m_settings, m_viewport.maxGlassWidth());
    }
    // A child created under a parent that is already visible stays hidden until it is shown
    // explicitly.
    if (m_widget)
        m_widget->show();
    place();
}

// The child's size hint includes its contents margins, which are taken off to leave the glass.
// Without a child a glass of 1 by 1 stands in, so the reported size is never empty.
QRectF PanelRootView::glassRect() const {
    if (!m_widget)
        return QRectF(margin, margin, 1, 1);
    const QMargins room = m_widget->contentsMargins();
    const QSize size = m_widget->sizeHint();
    return QRectF(margin, margin, size.width() - room.left() - room.right(),
                  size.height() - room.top() - room.bottom());
}

void PanelRootView::place() {
    const QRectF glass = glassRect();
    if (m_widget) {
        const QMargins room = m_widget->contentsMargins();
        // The child is shifted back by its own margins so that its glass, not its outer edge,
        // lands at the root's margin. With a root margin of 36 and 20 of room on the left, the
        // child starts at x 16.
        m_widget->setGeometry(QRect(int(glass.x()) - room.left(), int(glass.y()) - room.top(),
                                    m_widget->sizeHint().width(), m_widget->sizeHint().height()));
    }
    const QSizeF whole(glass.width() + 2 * margin, glass.height() + 2 * margin);
    setFixedSize(whole.toSize());
    // The size is stored before the callback runs, so a callback that leads back here does not
    // report it again. It is stored even with no callback set; one installed later hears of the
    // next change.
    if (whole != m_reported) {
        m_reported = whole;
        if (m_onSize)
            m_onSize(whole);
    }
}

} // namespace corvane
