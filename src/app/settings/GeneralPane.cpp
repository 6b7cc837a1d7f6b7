/*
 * Builds the settings rows once, each control bound to one AppSettings property through its
 * getter, setter and change signal, so no values are copied back and forth here. Only the update
 * group changes afterwards: refreshUpdates shows or hides it and rewrites the version row from the
 * update status and the version given at construction. The status is kept by reference and must
 * outlive the pane.
 */
#include "settings/GeneralPane.h"

#include "kit/update/UpdateRowContent.h"
#include "settings/PaneBindings.h"

#include <QVBoxLayout>

namespace corvane {

using namespace PaneBindings;
using A = AppSettings;

GeneralPane::GeneralPane(AppSettings& s, UpdateStatus& updates, const QString& version,
                         std::function<void()> checkForUpdates, QWidget* parent)
    : QWidget(parent), m_status(updates), m_version(version) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* start = new SettingsGroup(QStringLiteral("Démarrage"), this);
    // The getter, setter and signal have to name the same property. A mix of two properties of one
    // type would still compile, but the control would show one setting and write another.
    start->addRow(
        new SettingsRow(QStringLiteral("Ouvrir Corvane à la connexion"), std::nullopt,
                        toggle(s, QStringLiteral("Ouvrir Corvane à la connexion"), &A::launchesAtLogin,
                               &A::setLaunchesAtLogin, &A::launchesAtLoginChanged)));
    start->addRow(
        new SettingsRow(QStringLiteral("Icône dans la zone de notification"),
                        QStringLiteral("Accès rapide à la progression et aux réglages."),
                        toggle(s, QStringLiteral("Icône dans la zone de notification"), &A::showsMenuBarIcon,
                               &A::setShowsMenuBarIcon, &A::showsMenuBarIconChanged)));
    layout->addWidget(start);

    auto* behaviour = new SettingsGroup(QStringLiteral("Comportement"), this);
    behaviour->addRow(new SettingsRow(
        QStringLiteral("Position du panneau"), std::nullopt,
        picker<PanelPosition>(s, QStringLiteral("Position du panneau"), optionsOf<PanelPosition>(&title),
                              &A::panelPosition, &A::setPanelPosition, &A::panelPositionChanged)));
    behaviour->addRow(
        new SettingsRow(QStringLiteral("Apparence du panneau"),
                        QStringLiteral("Graphite : verre sombre. Givre : verre clair."),
                        segmented<PanelTheme>(s, QStringLiteral("Apparence du panneau"), &title,
                                              &A::panelTheme, &A::setPanelTheme, &A::panelThemeChanged)));
    behaviour->addRow(new SettingsRow(
        QStringLiteral("Animations"),
        QStringLiteral("Réduites automatiquement si les animations sont désactivées sur le bureau."),
        picker<AnimationLevel>(s, QStringLiteral("Animations"), optionsOf<AnimationLevel>(&title),
                               &A::animationLevel, &A::setAnimationLevel, &A::animationLevelChanged)));
    behaviour->addRow(new SettingsRow(QStringLiteral("Sons"), std::nullopt,
                                      toggle(s, QStringLiteral("Sons"), &A::soundsEnabled,
                                             &A::setSoundsEnabled, &A::soundsEnabledChanged)));
    layout->addWidget(behaviour);

    // Kept in a member, unlike the two groups above, because refreshUpdates shows and hides it
    // later.
    m_updates = new SettingsGroup(QStringLiteral("Mises à jour"), this);
    m_updates->addRow(new SettingsRow(
        QStringLiteral("Rechercher automatiquement"),
        QStringLiteral("Une fois par jour, Corvane demande s'il existe une nouvelle version. Aucun texte "
                       "n'est envoyé."),
        toggle(s, QStringLiteral("Rechercher automatiquement les mises à jour"),
               &A::checksForUpdatesAutomatically, &A::setChecksForUpdatesAutomatically,
               &A::checksForUpdatesAutomaticallyChanged)));
    // The link and its row start with empty texts, which refreshUpdates fills before the
    // constructor ends.
    m_versionLink = new LinkButton(QString(), CorvaneWindowPalette::link);
    // The lambda holds its own copy of the callback, since the parameter is gone once the
    // constructor returns.
    connect(m_versionLink, &QAbstractButton::clicked, this, [checkForUpdates] { checkForUpdates(); });
    m_versionRow = new SettingsRow(QString(), std::nullopt, m_versionLink);
    m_updates->addRow(m_versionRow);
    layout->addWidget(m_updates);

    // The signal tells only of later changes, so the direct call below reads the first state. It
    // has to come after the group, the row and the link are created, since it uses all three.
    connect(&updates, &UpdateStatus::changed, this, &GeneralPane::refreshUpdates);
    refreshUpdates();
}

void GeneralPane::refreshUpdates() {
    // The whole group goes, the automatic search toggle included, but only for the unavailable
    // state.
    m_updates->setVisible(m_status.state().kind != UpdateStatus::State::Kind::unavailable);
    // The texts are refreshed even while the group is hidden, so they are current when it shows
    // again.
    const UpdateRowContent content = UpdateRowContent::make(m_version, m_status.pendingVersion());
    m_versionRow->setTexts(content.title, content.hint);
    m_versionLink->setTitle(content.actionTitle, CorvaneWindowPalette::link);
}

} // namespace corvane
