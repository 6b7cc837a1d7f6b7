/*
 * Asks two yes-or-no questions and shows each answer on a pair of buttons that may both be off. In
 * the model an answer is an optional bool, so a question still open differs from one answered with
 * no. A click calls the model's setter for its question and leaves the buttons alone; the model's
 * change signal then runs refresh, which sets both pairs from the model. The model is held by
 * reference and has to outlive the widget.
 */
#include "onboarding/OnboardingSharingStep.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneMotion.h"
#include "design/CorvaneOnboardingPalette.h"
#include "design/CorvaneType.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/InsideStroke.h"
#include "designsystem/WindowTimeline.h"
#include "kit/onboarding/OnboardingModel.h"
#include "kit/telemetry/TelemetryDisclosure.h"
#include "onboarding/OnboardingPieces.h"
#include "results/RunText.h"

#include <QPainter>

namespace corvane {

AnswerButton::AnswerButton(const QString& title, QWidget* parent) : ThemedButton(parent) {
    // The button's text is the one source of the title: sizeHint measures it and paintEvent draws
    // it.
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
}

QSize AnswerButton::sizeHint() const {
    // This must be the font that paintEvent draws with, or the text would not fit its button. With
    // 14 on either side, a text 30 wide asks for 58 and gets the minimum of 64, while one 41.2
    // wide asks for 69.2, rounded up to 70.
    const QFontMetricsF metrics(CorvaneType::font(13, QFont::Bold));
    return {std::max(64, int(std::ceil(metrics.horizontalAdvance(text()) + 28))), 34};
}

void AnswerButton::setOn(bool on) {
    // A refresh sets all four buttons, also those that keep their state; these stop here and start
    // no blend.
    if (on == m_on)
        return;
    m_on = on;
    moveSelection(this, m_onAmount, on, 0.2, environment());
}

void AnswerButton::paintEvent(QPaintEvent*) {
    const ThemeEnvironment& env = environment();
    const CorvanePalette& palette = env.palette;
    const double t = std::clamp(m_onAmount.value(env.now()), 0.0, 1.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so a pressed button dims as a whole, with its fill, outline and
    // text.
    if (isDown())
        painter.setOpacity(0.9);
    const QRectF shape = rect();
    painter.fillPath(continuousRoundedRect(shape, 10),
                     blend(CorvaneOnboardingPalette::answerOffFill, palette.segmentSelectedFill, t));
    // The outline fades out as the answer is selected, while its width stays at 1.
    strokeInside(painter, shape, 10, blend(CorvaneOnboardingPalette::answerOffStroke, RGBA::clear, t), 1);
    painter.setFont(CorvaneType::font(13, QFont::Bold));
    painter.setPen(blend(palette.textSecondary, palette.segmentSelectedText, t));
    painter.drawText(shape, Qt::AlignCenter, text());
    // Keeps the frames coming until the blend has reached its end.
    if (m_onAmount.isAnimating(env.now()))
        WindowTimeline::of(this)->requestFrame(this);
}

OnboardingSharingStep::OnboardingSharingStep(OnboardingModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* frame =
        new OnboardingStepLayout(OnboardingStep::sharing, QStringLiteral("Nous aider à améliorer Corvane ?"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto* intro = onboardingText(
        QStringLiteral("Deux envois facultatifs et indépendants. Dans les deux cas, ton texte, "
                       "tes corrections et ton identité ne quittent jamais ton ordinateur."),
        15, QFont::Normal, &CorvanePalette::textSecondary);
    intro->setLineSpacing(5);
    // Limits the length of the lines, so the paragraph wraps instead of running the full width of
    // a wide window.
    intro->setMaximumWidth(600);
    frame->add(intro, 8);

    // What differs between the two rows. The setter is a pointer to a member of the model, so one
    // loop can build and connect both.
    struct Question {
        const char* symbol;
        const char* title;
        QString detail;
        void (OnboardingModel::*set)(std::optional<bool>);
    };
    const Question questions[] = {
        {"exclamationmark.triangle", "Rapports de crash", TelemetryDisclosure::crashReportDetail(),
         &OnboardingModel::setSharesCrashReports},
        {"chart.bar", "Statistiques d'usage anonymes", TelemetryDisclosure::usageStatisticsDetail(),
         &OnboardingModel::setSharesUsageStatistics},
    };
    Card* card = onboardingCard(18, {0, 0, 0, 0});
    // The index is also the first index into m_answers, so the order of the questions must match
    // the order in refresh and the numbers that answer() takes.
    for (int i = 0; i < 2; ++i) {
        const Question& q = questions[i];
        if (i > 0)
            card->stack()->addWidget(onboardingDivider());
        auto* row = new QWidget;
        auto* layout = hbox(14);
        layout->setContentsMargins(18, 16, 18, 16);
        row->setLayout(layout);
        auto* icon =
            new SymbolTile(QString::fromUtf8(q.symbol), 17, QFont::DemiBold,
                           CorvaneOnboardingPalette::accessIcon, 40, 11, &CorvanePalette::accentTintFill);
        hideFromAccessibility(icon);
        layout->addWidget(icon, 0, Qt::AlignVCenter);
        auto* texts = vbox(2);
        texts->addWidget(
            onboardingText(QString::fromUtf8(q.title), 15, QFont::Bold, &CorvanePalette::textPrimary));
        auto* detail = onboardingText(q.detail, 13, QFont::Normal, &CorvanePalette::textLabel);
        detail->setLineSpacing(3);
        texts->addWidget(detail);
        layout->addLayout(texts, 1);
        layout->addSpacing(12);
        auto* answers = new QWidget;
        // The buttons say only "Oui" or "Non", so their holder carries the question as its
        // accessible name.
        answers->setAccessibleName(QString::fromUtf8(q.title));
        auto* pair = hbox(6);
        answers->setLayout(pair);
        for (const bool yes : {true, false}) {
            auto* button = new AnswerButton(yes ? QStringLiteral("Oui") : QStringLiteral("Non"));
            // The setter is copied into the lambda: q refers to an array that ends with this
            // constructor, while clicks come later.
            connect(button, &QAbstractButton::clicked, this,
                    [this, set = q.set, yes] { (m_model.*set)(yes); });
            pair->addWidget(button);
            // Yes is stored at 0 and no at 1, as answer() and refresh expect.
            m_answers[size_t(i)][yes ? 0 : 1] = button;
        }
        layout->addWidget(answers, 0, Qt::AlignVCenter);
        card->stack()->addWidget(row);
    }
    frame->add(card, 20);

    auto* footnote =
        onboardingText(QStringLiteral("Réponds aux deux pour continuer. Tu peux changer d'avis à tout moment "
                                      "dans Réglages › Confidentialité."),
                       12.5, QFont::Normal, &CorvanePalette::textLabel);
    frame->add(footnote, 12);

    connect(&model, &OnboardingModel::sharesCrashReportsChanged, this, &OnboardingSharingStep::refresh);
    connect(&model, &OnboardingModel::sharesUsageStatisticsChanged, this, &OnboardingSharingStep::refresh);
    // Shows the answers the model already holds when the step is built.
    refresh();
}

void OnboardingSharingStep::refresh() {
    const std::optional<bool> answers[] = {m_model.sharesCrashReports(), m_model.sharesUsageStatistics()};
    for (size_t i = 0; i < 2; ++i) {
        // An empty optional equals neither true nor false, so an open question leaves both buttons
        // off. Writing the second test as a negation of the optional would show an open question
        // as a no.
        m_answers[i][0]->setOn(answers[i] == true);
        m_answers[i][1]->setOn(answers[i] == false);
    }
}

} // namespace corvane
