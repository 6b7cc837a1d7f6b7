/*
 * Brings the card in line with the session on each update: the session is condensed into inputs,
 * the inputs into a layout, and both into the values of one body. Those values are compared with
 * the ones last shown, and the result decides whether the body widget is left alone, refilled or
 * replaced. Banner and footer are compared in the same way but rebuilt whole. A new body's signals
 * are wired once to the panel's actions, so user input leaves through PanelActions and its effect
 * comes back with a later update.
 */
#include "panel/ResultPanel.h"

#include "kit/session/AssistSession.h"
#include "kit/settings/AppSettings.h"
#include "panel/BannerView.h"
#include "panel/ListeningViews.h"
#include "panel/OrbDiscView.h"
#include "panel/PanelFooter.h"
#include "panel/SpeechPlayer.h"
#include "results/ChallengeBody.h"
#include "results/CorrectionBody.h"
#include "results/LongReviewBody.h"
#include "results/LongRewriteBody.h"
#include "results/ReviewBody.h"
#include "results/RuleDetailBody.h"
#include "results/TranslationBody.h"

namespace corvane {

namespace {

// The orb of the wide body's paragraph progress.
constexpr double progressOrbDisc = 24;
constexpr double progressOrb = 18;

// One lambda per case of a variant.
template <class... F> struct Overload : F... { using F::operator()...; };

} // namespace

ResultPanel::ResultPanel(const PanelActions& actions, QWidget* parent)
    : PanelCard(actions, parent), m_actions(actions) {}

void ResultPanel::setPlayer(SpeechPlayer* player) {
    m_player = player;
}

// The makers that use the player read m_player when they are called, not when they are installed,
// so a body made before setPlayer still finds the current player. They capture this, so the panel
// must outlive their use.
void ResultPanel::installListening(TranslationBody* body) {
    body->setWaveMaker([this](const QString& text) -> QWidget* {
        return new ListenWave(text, m_player, m_actions.toggleListeningRate);
    });
    body->setListenButtonMaker([](bool isReading) { return new ListenButton(isReading); });
    // Returns null when there is no player or it has nothing spoken, so the body must accept that
    // no karaoke text is made.
    body->setKaraokeMaker([this](const QFont& font) -> QWidget* {
        return m_player && m_player->spoken() ? KaraokeText::following(*m_player, font) : nullptr;
    });
}

// To be called once per new body: connecting a kept body again would run each action twice per
// signal. Each lambda holds its own copy of the callback, so it does not depend on m_actions
// afterwards. Callbacks are called without a test, and an empty std::function would throw.
void ResultPanel::connectBody(ResultBody* body) {
    const PanelActions& a = m_actions;
    connect(body, &ResultBody::reviseRule, this, [f = a.reviseRule](int i) { f(i); });
    connect(body, &ResultBody::pickChallengeOption, this, [f = a.pickChallengeOption](int i) { f(i); });
    connect(body, &ResultBody::toggleDetail, this, [f = a.toggleDetail] { f(); });
    connect(body, &ResultBody::reviewNow, this, [f = a.reviewNow] { f(); });
    connect(body, &ResultBody::moveChange, this, [f = a.moveChange](int i) { f(i); });
    connect(body, &ResultBody::selectChange, this, [f = a.selectChange](int i) { f(i); });
    connect(body, &ResultBody::ignoreChange, this, [f = a.ignoreChange] { f(); });
    connect(body, &ResultBody::acceptChange, this, [f = a.acceptChange] { f(); });
    connect(body, &ResultBody::pickTone, this, [f = a.pickTone](Tone t) { f(t); });
    connect(body, &ResultBody::pickStyle, this, [f = a.pickStyle](RephraseStyle s) { f(s); });
    connect(body, &ResultBody::reviseNote, this, [f = a.reviseNote](int i) { f(i); });
    connect(body, &ResultBody::toggleListening, this, [f = a.toggleListening] { f(); });
    connect(body, &ResultBody::toggleListeningRate, this, [f = a.toggleListeningRate] { f(); });
    connect(body, &ResultBody::focusParagraph, this, [this](int index) {
        // A negative index means that no paragraph has the focus, so it clears the player's focus
        // instead of being passed on.
        if (m_player)
            m_player->setFocusedParagraph(index >= 0 ? std::optional(index) : std::nullopt);
    });
}

// Three outcomes: equal values in the same mode return at once; the same variant case in the same
// mode refills the present widget; anything else builds a new one. A changed mode forces a new
// body even for equal values, since LongRewrite serves several modes.
void ResultPanel::updateBody(const ResultPanelBody::Arguments& arguments, WritingMode mode) {
    if (m_shown && *m_shown == arguments && m_bodyMode == mode && body())
        return;
    // The same kind of body in the same mode takes the new values in place.
    const bool keeps = m_shown && m_shown->index() == arguments.index() && m_bodyMode == mode && body();
    // The cast holds because the bodies set below are ResultBody objects. Null means that a new
    // widget must be built.
    auto* current = keeps ? static_cast<ResultBody*>(body()) : nullptr;
    const ThemeEnvironment theme = environment();
    // The pointer argument only names the type to the template and is never read. The downcast
    // relies on one variant case always using one widget class; Review is the exception and clears
    // current itself before calling this.
    const auto reuse = [&]<class Body>(Body*) -> Body* {
        return current ? static_cast<Body*>(current) : new Body(theme);
    };
    namespace B = ResultPanelBody;
    // std::visit needs one return type from all cases, hence the explicit ResultBody* on each
    // lambda.
    ResultBody* shown = std::visit(
        Overload{
            [&](const B::RuleDetail& a) -> ResultBody* {
                auto* b = reuse(static_cast<RuleDetailBody*>(nullptr));
                b->setState(a.explanation, a.index, a.count, a.status, a.detail, a.isDetailUnavailable);
                return b;
            },
            [&](const B::Challenge& a) -> ResultBody* {
                auto* b = reuse(static_cast<ChallengeBody*>(nullptr));
                b->setState(a.quiz, a.original);
                return b;
            },
            [&](const B::LongRewrite& a) -> ResultBody* {
                auto* b = reuse(static_cast<LongRewriteBody*>(nullptr));
                // The maker is installed on a new widget only, and before setState, so it is in
                // place when the first values arrive.
                if (b != current)
                    b->setOrbMaker([] { return new OrbDiscView(progressOrbDisc, progressOrb); });
                b->setState(a.input);
                return b;
            },
            [&](const B::Review& a) -> ResultBody* {
                // The regular and the wide review are different bodies: a new width changes the kind.
                if (current && (qobject_cast<LongReviewBody*>(current) != nullptr) != a.isWide)
                    current = nullptr;
                if (a.isWide) {
                    auto* b = reuse(static_cast<LongReviewBody*>(nullptr));
                    b->setState(a.input);
                    return b;
                }
                auto* b = reuse(static_cast<ReviewBody*>(nullptr));
                b->setState(a.input);
                return b;
            },
            [&](const B::Correction& a) -> ResultBody* {
                auto* b = reuse(static_cast<CorrectionBody*>(nullptr));
                b->setState(a.input);
                return b;
            },
            [&](const B::Translation& a) -> ResultBody* {
                auto* b = reuse(static_cast<TranslationBody*>(nullptr));
                // Reading views are given to translations only. Rephrase uses the same widget
                // class but is another variant case, so switching between the two builds a new
                // widget and no listening maker carries over.
                if (b != current)
                    installListening(b);
                b->setTranslation(a.input, a.translation, a.tone, a.reading);
                return b;
            },
            [&](const B::Rephrase& a) -> ResultBody* {
                auto* b = reuse(static_cast<TranslationBody*>(nullptr));
                b->setRephrase(a.input, a.rephrase, a.style);
                return b;
            },
        },
        arguments);
    m_shown = arguments;
    m_bodyMode = mode;
    // A kept widget is already connected and placed, but its new values may need another size, so
    // only the fit is redone.
    if (shown == body()) {
        fitToBody();
        return;
    }
    // Connected before it is handed to the card, so no signal sent while it is being placed is
    // lost.
    connectBody(shown);
    setBody(shown);
}

void ResultPanel::update(const AssistSession& session, const AppSettings& settings, double maxGlassWidth) {
    // The guard lives until the function returns and so spans all the setters below.
    const Batch batch(*this);
    const ResultPanelInputs in = ResultPanelInputs::from(session, maxGlassWidth);
    m_layout = ResultPanelLayout::make(in);
    setMode(session.mode());
    setCardWidth(m_layout.width);
    setOffersSwap(m_layout.offersSwap);
    const auto* banner = qobject_cast<BannerView*>(this->banner());
    // Compares optionals, so no banner wanted and none present counts as equal. A banner is also
    // rebuilt when only the mode changed, because it was built for that mode.
    if (in.banner != (banner ? std::optional(banner->banner()) : std::nullopt) ||
        (banner && banner->mode() != in.mode))
        setBanner(in.banner ? new BannerView(*in.banner, in.mode) : nullptr);
    // Needs the layout computed above from the same inputs: the body's values are read on the
    // strength of checks the layout has made.
    updateBody(ResultPanelBody::make(session, settings, in, m_layout, m_player), session.mode());

    PanelFooter::Model footer{m_layout.footer, session.statusLabel(), in.pendingXP,
                              session.challenge().isWon(), session.notice()};
    const auto* current = qobject_cast<PanelFooter*>(footerWidget());
    // A footer that is missing or of another type fails the cast and is rebuilt like one whose
    // model differs.
    if (!current || !(current->model() == footer))
        setFooter(new PanelFooter(footer, m_actions, this));
}

} // namespace corvane
