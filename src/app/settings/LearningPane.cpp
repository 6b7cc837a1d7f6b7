/*
 * Lays out the learning settings in two groups of rows and keeps the daily goal stepper in step
 * with AppSettings. Toggles, segmented controls and the reminder picker arrive from PaneBindings
 * already bound both ways, so the constructor only places them. The stepper is wired by hand: a
 * click writes the goal, dailyGoalChanged leads back to refreshGoal, and that sets the label and
 * both buttons. The pane keeps a reference to the settings, which must outlive it.
 */
#include "settings/LearningPane.h"

#include "design/ContinuousCorners.h"
#include "design/CorvanePalette.h"
#include "design/CorvaneType.h"
#include "design/SymbolIcon.h"
#include "designsystem/InsideStroke.h"
#include "designsystem/TabularText.h"
#include "settings/PaneBindings.h"
#include "settings/PaneTexts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

using namespace PaneBindings;
using A = AppSettings;

StepButton::StepButton(const QString& symbol, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol) {
    // The face shows a symbol and no text, so this name is what a screen reader has to announce.
    setAccessibleName(label);
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
}

// Draws the whole button, since QAbstractButton supplies no painting of its own.
void StepButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so the fill, the stroke and the symbol all fade together when the
    // button is disabled.
    painter.setOpacity(isEnabled() ? 1 : 0.4);
    const QRectF face = rect();
    painter.fillPath(continuousRoundedRect(face, 8), Qt::white);
    // Takes the same rectangle and radius of 8 as the fill; change them together or the outline
    // leaves the edge of the face.
    strokeInside(painter, face, 8, toQColor(RGBA::hex(0x1C1C28, 0.12)));
    SymbolIcon::paint(painter, m_symbol, face.center(), 11, QFont::Bold,
                      toQColor(CorvanePalette::givre().textBody));
}

LearningPane::LearningPane(AppSettings& s, QWidget* parent) : QWidget(parent), m_settings(s) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* teaching = new SettingsGroup(std::nullopt, this);
    teaching->addRow(
        new SettingsRow(QStringLiteral("Expliquer chaque correction"),
                        QStringLiteral("La règle, un exemple, et combien de fois tu l'as croisée."),
                        toggle(s, QStringLiteral("Expliquer chaque correction"), &A::explainsCorrections,
                               &A::setExplainsCorrections, &A::explainsCorrectionsChanged)));
    // Naming the enum in the template argument is what lets &title resolve to the function that
    // takes a DetailLevel; the other enum controls below rely on the same thing.
    teaching->addRow(
        new SettingsRow(QStringLiteral("Niveau de détail"), std::nullopt,
                        segmented<DetailLevel>(s, QStringLiteral("Niveau de détail"), &title, &A::detailLevel,
                                               &A::setDetailLevel, &A::detailLevelChanged)));
    teaching->addRow(new SettingsRow(
        QStringLiteral("Mode défi"), QStringLiteral("Tu corriges avant de voir la réponse. XP doublés."),
        segmented<ChallengeMode>(s, QStringLiteral("Mode défi"), &title, &A::challengeMode,
                                 &A::setChallengeMode, &A::challengeModeChanged)));
    teaching->addRow(
        new SettingsRow(QStringLiteral("Ajouter les fautes répétées aux révisions"),
                        QStringLiteral("Dès la 3e fois, sans rien te demander."),
                        toggle(s, QStringLiteral("Ajouter les fautes répétées aux révisions"),
                               &A::addsRepeatedMistakesToReviews, &A::setAddsRepeatedMistakesToReviews,
                               &A::addsRepeatedMistakesToReviewsChanged)));
    layout->addWidget(teaching);

    auto* stepper = new QWidget;
    auto* steps = new QHBoxLayout(stepper);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(8);
    m_minus = new StepButton(QStringLiteral("minus"), QStringLiteral("Diminuer l'objectif"), stepper);
    // Its digits at a fixed width: the stepper's buttons stay put as the goal changes.
    m_goal = new TabularLabel(QString(), stepper);
    m_goal->setFont(CorvaneType::font(13, QFont::DemiBold));
    QPalette goalColours = m_goal->palette();
    goalColours.setColor(QPalette::WindowText, toQColor(CorvanePalette::givre().textPrimary));
    m_goal->setPalette(goalColours);
    // A floor under the label's width: going from "2 corrections" to "1 correction" shortens the
    // text but does not let the label shrink below 96 and pull the plus button along.
    m_goal->setMinimumWidth(96);
    m_goal->setAlignment(Qt::AlignCenter);
    m_plus = new StepButton(QStringLiteral("plus"), QStringLiteral("Augmenter l'objectif"), stepper);
    steps->addWidget(m_minus);
    steps->addWidget(m_goal);
    steps->addWidget(m_plus);
    // The goal is read at the moment of the click, not when the button is made, so a change from
    // elsewhere is counted. From 5, this asks for 4; the label is not touched here but follows
    // through dailyGoalChanged. No bound is tested either, because refreshGoal disables the button
    // at the limit and a disabled button sends no click.
    connect(m_minus, &QAbstractButton::clicked, this,
            [this] { m_settings.setDailyGoal(m_settings.dailyGoal() - 1); });
    connect(m_plus, &QAbstractButton::clicked, this,
            [this] { m_settings.setDailyGoal(m_settings.dailyGoal() + 1); });
    connect(&s, &AppSettings::dailyGoalChanged, this, &LearningPane::refreshGoal);
    // The signal reports later changes only, so the first text and button states are set here,
    // once the label and both buttons exist.
    refreshGoal();

    auto* goals = new SettingsGroup(QStringLiteral("Objectifs et rappels"), this);
    goals->addRow(new SettingsRow(QStringLiteral("Objectif quotidien"), std::nullopt, stepper));
    goals->addRow(
        new SettingsRow(QStringLiteral("Révision espacée"),
                        QStringLiteral("Tes erreurs reviennent en cartes, au bon moment pour s'ancrer."),
                        toggle(s, QStringLiteral("Révision espacée"), &A::spacedRepetition,
                               &A::setSpacedRepetition, &A::spacedRepetitionChanged)));
    goals->addRow(new SettingsRow(QStringLiteral("Rappel de révision"), std::nullopt,
                                  picker<ReminderTime>(s, QStringLiteral("Heure du rappel"),
                                                       optionsOf<ReminderTime>(&title), &A::reminderTime,
                                                       &A::setReminderTime, &A::reminderTimeChanged)));
    goals->addRow(
        new SettingsRow(QStringLiteral("Protéger ma série le week-end"), std::nullopt,
                        toggle(s, QStringLiteral("Protéger ma série le week-end"), &A::protectsWeekend,
                               &A::setProtectsWeekend, &A::protectsWeekendChanged)));
    layout->addWidget(goals);
}

// Reads everything again from the settings, so it can be called at any time. At dailyGoalMin only
// the minus button is disabled, at dailyGoalMax only the plus button, provided the two bounds
// differ.
void LearningPane::refreshGoal() {
    const int goal = m_settings.dailyGoal();
    m_goal->setText(PaneTexts::goalText(goal));
    m_minus->setEnabled(PaneTexts::canDecreaseGoal(goal));
    m_plus->setEnabled(PaneTexts::canIncreaseGoal(goal));
}

} // namespace corvane
