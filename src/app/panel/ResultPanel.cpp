#include "panel/ResultPanel.h"

#include "design/CorvaneType.h"
#include "kit/session/AssistSession.h"
#include "kit/settings/AppSettings.h"
#include "panel/PanelFooter.h"
#include "results/CorrectionBody.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Stands for a body whose view is not there yet: its title over the text it would show.
class PlainBody : public ResultBody {
public:
    PlainBody(ThemeEnvironment theme, QWidget* parent) : ResultBody(std::move(theme), parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        m_title = new QLabel(this);
        m_title->setFont(CorvaneType::sectionLabelFont());
        m_text = new QLabel(this);
        m_text->setWordWrap(true);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_text->setFont(CorvaneType::font(CorvaneType::correctedSentence));
        column->addWidget(m_title);
        column->addWidget(m_text);
    }
    void set(const QString& title, const QString& text) {
        const CorvanePalette& palette = theme().palette;
        m_title->setText(CorvaneType::sectionLabelText(title));
        m_text->setText(text);
        QPalette p = m_text->palette();
        p.setColor(QPalette::WindowText, toQColor(palette.textPrimary));
        m_text->setPalette(p);
        p.setColor(QPalette::WindowText, toQColor(palette.textLabel));
        m_title->setPalette(p);
    }

private:
    QLabel* m_title;
    QLabel* m_text;
};

} // namespace

ResultPanel::ResultPanel(const PanelActions& actions, QWidget* parent)
    : PanelCard(actions, parent), m_actions(actions) {}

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
}

void ResultPanel::update(const AssistSession& session, const AppSettings& settings, double maxGlassWidth) {
    const ResultPanelInputs in = ResultPanelInputs::from(session, maxGlassWidth);
    m_layout = ResultPanelLayout::make(in);
    setMode(session.mode());
    setCardWidth(m_layout.width);
    setOffersSwap(m_layout.offersSwap);

    const bool sameBody = m_bodyKind == m_layout.body && m_bodyMode == session.mode() && body();
    ThemeEnvironment theme = environment();
    if (m_layout.body == ResultBodyKind::correction) {
        auto* correction = sameBody ? static_cast<CorrectionBody*>(body()) : new CorrectionBody(theme);
        CorrectionBodyInput input;
        input.original = m_layout.source;
        if (in.shownResult)
            if (const auto* c = std::get_if<CorrectionResult>(&in.shownResult->value))
                input.correction = *c;
        input.stage = m_layout.stage;
        input.isEnriching = session.isEnriching();
        input.expectsExplanations = settings.explainsCorrections();
        input.statuses = session.ruleStatuses();
        if (session.challenge().isFinished()) {
            input.outcome = session.challenge().quiz()->outcome();
            input.challengeQuestionCount = session.challenge().quiz()->questions.size();
        }
        input.title = m_layout.correctionTitle;
        correction->setState(input);
        if (!sameBody) {
            connectBody(correction);
            setBody(correction);
        }
    } else {
        auto* plain = sameBody ? static_cast<PlainBody*>(body()) : new PlainBody(theme, nullptr);
        const QString title = !m_layout.resultTitle.isEmpty() ? m_layout.resultTitle : m_layout.sourceLabel;
        plain->set(title, in.shownResult ? in.shownResult->outputText() : m_layout.source);
        if (!sameBody) {
            connectBody(plain);
            setBody(plain);
        }
    }
    m_bodyKind = m_layout.body;
    m_bodyMode = session.mode();

    PanelFooter::Model footer{m_layout.footer, session.statusLabel(), in.pendingXP,
                              session.challenge().isWon(), session.notice()};
    auto* current = qobject_cast<PanelFooter*>(findChild<PanelFooter*>());
    if (!current || !(current->model() == footer))
        setFooter(new PanelFooter(footer, m_actions, this));
}

} // namespace corvane
