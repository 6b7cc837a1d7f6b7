/*
 * Drives the settings window and its panes as a user would and checks both directions of the
 * binding: a click or menu choice must reach the settings, and a setting changed elsewhere must
 * reach the control. Each test builds its own SettingsWorld, then a whole view or a single pane on
 * top of it, so the expected starting values are the defaults. Widgets are found by the accessible
 * name or text they show, which makes those strings part of what is tested. Several tests also
 * draw the result offscreen for a person to look at.
 */
#include "SettingsFixture.h"
#include "designsystem/CorvaneMenu.h"
#include "designsystem/SegmentedTrack.h"
#include "kit/app/CorvaneError.h"
#include "settings/GeneralPane.h"
#include "settings/LanguagesPane.h"
#include "settings/LearningPane.h"
#include "settings/ModelPane.h"
#include "settings/SettingsControls.h"
#include "settings/ShortcutsPane.h"

#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::findNamed;
using test::renderAt2x;
using test::SettingsWorld;
using S = SettingsSection;

QStringList titlesOf(const QList<NavButton*>& buttons) {
    QStringList titles;
    for (NavButton* button : buttons)
        titles.append(button->text());
    return titles;
}

TEST(SettingsViewTest, SidebarFollowsTheQueryAndKeepsTheSelectionVisible) {
    SettingsWorld world;
    SettingsView view(world.inputs(), true);
    EXPECT_EQ(titlesOf(view.visibleButtons()).size(), 5);
    EXPECT_TRUE(view.noMatchNote()->isHidden());
    EXPECT_EQ(view.paneTitle()->text(), QStringLiteral("Général"));

    // "app" keeps the general section in the list, so the route must not move, although two other
    // sections disappear.
    view.setQuery(QStringLiteral("app"));
    EXPECT_EQ(titlesOf(view.visibleButtons()),
              (QStringList{QStringLiteral("Général"), QStringLiteral("Apprentissage"),
                           QStringLiteral("Confidentialité")}));
    EXPECT_EQ(world.route.section(), S::general);
    renderAt2x(view, QStringLiteral("settings-sidebar-query-app"));

    view.setQuery(QStringLiteral("clavier"));
    EXPECT_EQ(world.route.section(), S::shortcuts) << "a hidden selection moves to the first visible section";
    EXPECT_NE(qobject_cast<ShortcutsPane*>(view.pane()), nullptr);

    view.setQuery(QStringLiteral("xyz"));
    EXPECT_TRUE(view.visibleButtons().isEmpty());
    EXPECT_FALSE(view.noMatchNote()->isHidden());
    EXPECT_EQ(world.route.section(), S::shortcuts) << "nothing matches: the pane stays";
    renderAt2x(view, QStringLiteral("settings-sidebar-no-match"));

    // Clearing the query brings the buttons back but does not restore the section that was open
    // before the search: the route stays on shortcuts.
    view.setQuery(QString());
    EXPECT_EQ(view.visibleButtons().size(), 5);
    EXPECT_EQ(world.route.section(), S::shortcuts);

    // The shell may open a section the query hides: shown, with no button highlighted.
    view.setQuery(QStringLiteral("langues"));
    // The route is set from outside, not by a click. The pane must follow it even though its
    // button is filtered out, and none of the buttons still visible may look selected.
    world.route.setSection(S::model);
    EXPECT_NE(qobject_cast<ModelPane*>(view.pane()), nullptr);
    for (NavButton* button : view.visibleButtons())
        EXPECT_FALSE(button->isSelected());
}

TEST(SettingsViewTest, SidebarButtonsWriteTheRouteAndEachPaneRenders) {
    SettingsWorld world;
    SettingsView view(world.inputs(), true);
    const struct {
        S section;
        const char* name;
    } panes[] = {{S::general, "general"},
                 {S::shortcuts, "shortcuts"},
                 {S::languages, "languages"},
                 {S::learning, "learning"},
                 {S::model, "model"}};
    for (const auto& pane : panes) {
        // With no query all five buttons are visible, and the section's enum value serves as the
        // index. The order of the buttons must therefore match the order of the enum.
        QList<NavButton*> buttons = view.visibleButtons();
        QTest::mouseClick(buttons[int(pane.section)], Qt::LeftButton);
        EXPECT_EQ(world.route.section(), pane.section);
        // The button fetched before the click is asked again after it, so the sidebar has to keep
        // its buttons when the section changes.
        EXPECT_TRUE(buttons[int(pane.section)]->isSelected());
        renderAt2x(view, QStringLiteral("settings-pane-%1").arg(QLatin1String(pane.name)));
    }
}

// Reports a missing toggle but still returns null, because a fatal ASSERT can only be used in a
// function returning void. Callers have to check the pointer before using it.
CorvaneToggle* toggleIn(QWidget& root, const char16_t* label) {
    CorvaneToggle* toggle = findNamed<CorvaneToggle>(root, QString::fromUtf16(label));
    EXPECT_NE(toggle, nullptr) << QString::fromUtf16(label).toStdString();
    return toggle;
}

// Each toggle reads its property, writes it on a click, and follows a change made elsewhere.
template <typename Pane>
void checkToggles(Pane& pane, AppSettings& settings,
                  std::initializer_list<
                      std::tuple<const char16_t*, bool (AppSettings::*)() const, void (AppSettings::*)(bool)>>
                      rows) {
    // Each row is a label with the getter and setter of one setting. A missing toggle is reported
    // and skipped, so the remaining rows are still checked.
    for (const auto& [label, get, set] : rows) {
        CorvaneToggle* toggle = toggleIn(pane, label);
        if (!toggle) {
            ADD_FAILURE() << "no toggle " << QString::fromUtf16(label).toStdString();
            continue;
        }
        // The starting value is read, not assumed, so the same steps work for settings that are on
        // or off by default.
        const bool before = (settings.*get)();
        EXPECT_EQ(toggle->isOn(), before);
        toggle->click();
        // The click must flip the stored value; the setter then puts it back behind the toggle's
        // back. That tests the other direction and also leaves each setting as it was, so later
        // steps in a test can rely on the defaults.
        EXPECT_EQ((settings.*get)(), !before) << QString::fromUtf16(label).toStdString();
        (settings.*set)(before);
        EXPECT_EQ(toggle->isOn(), before) << "follows a change made elsewhere";
    }
}

// Triggers the option with this title, as picking it from the open menu would. A null picker or an
// unknown title fails the test but returns only from this function, so the caller's next lines
// still run.
void choose(SettingsPicker* picker, const QString& title) {
    ASSERT_NE(picker, nullptr);
    for (QAction* action : picker->menu()->menu()->actions())
        if (action->text() == title) {
            action->trigger();
            // Leaves right after the first match; the failure below is reached only when no option
            // has the title.
            return;
        }
    FAIL() << "no option " << title.toStdString();
}

// Compares the accessible name of the picker's inner menu button, not of the picker itself, which
// is what findNamed would look at. Returns null when no picker matches, and choose() reports that.
SettingsPicker* pickerNamed(QWidget& root, const QString& label) {
    for (SettingsPicker* picker : root.findChildren<SettingsPicker*>())
        if (picker->menu()->accessibleName() == label)
            return picker;
    return nullptr;
}

TEST(SettingsPanesTest, GeneralControlsReadAndWriteTheirSettings) {
    SettingsWorld world;
    int checks = 0;
    // The last argument is what the pane calls to look for updates; here it just counts, and the
    // count is checked after the button in the version row is clicked.
    GeneralPane pane(world.settings, world.updates, QStringLiteral("1.4"), [&] { ++checks; });
    using A = AppSettings;
    checkToggles(pane, world.settings,
                 {{u"Ouvrir Corvane à la connexion", &A::launchesAtLogin, &A::setLaunchesAtLogin},
                  {u"Icône dans la zone de notification", &A::showsMenuBarIcon, &A::setShowsMenuBarIcon},
                  {u"Sons", &A::soundsEnabled, &A::setSoundsEnabled},
                  {u"Rechercher automatiquement les mises à jour", &A::checksForUpdatesAutomatically,
                   &A::setChecksForUpdatesAutomatically}});

    SettingsPicker* position = pickerNamed(pane, QStringLiteral("Position du panneau"));
    choose(position, QStringLiteral("Centre de l'écran"));
    EXPECT_EQ(world.settings.panelPosition(), PanelPosition::screenCenter);
    // The value is now changed from the settings side, so the picker must update its title without
    // having been touched.
    world.settings.setPanelPosition(PanelPosition::besideSelection);
    EXPECT_EQ(position->shownTitle(), QStringLiteral("À côté de la sélection"));
    choose(pickerNamed(pane, QStringLiteral("Animations")), QStringLiteral("Réduites"));
    EXPECT_EQ(world.settings.animationLevel(), AnimationLevel::reduced);

    auto* theme = pane.findChild<SegmentedTrack*>();
    ASSERT_NE(theme, nullptr);
    ASSERT_EQ(theme->spec().segments.size(), 3);
    EXPECT_EQ(theme->spec().segments[2].title, QStringLiteral("Automatique"));
    // Emits the track's own signal instead of simulating a click at a position. The value comes
    // from the spec, so the test depends on the third segment being the automatic one, which the
    // title check above confirms.
    Q_EMIT theme->segmentClicked(theme->spec().segments[2].value);
    EXPECT_EQ(world.settings.panelTheme(), PanelTheme::system);

    // The update rows: installed version, then a pending one, then no channel at all.
    EXPECT_EQ(pane.versionRow()->titleLabel()->text(), QStringLiteral("Version 1.4"));
    EXPECT_TRUE(pane.versionRow()->hintLabel()->isHidden());
    // A pending version takes over the title, and the installed one moves to the hint, which was
    // hidden until then.
    world.updates.setState(UpdateStatus::State::reminder(QStringLiteral("1.5")));
    EXPECT_EQ(pane.versionRow()->titleLabel()->text(), QStringLiteral("Version 1.5 disponible"));
    EXPECT_EQ(pane.versionRow()->hintLabel()->text(), QStringLiteral("Tu utilises la version 1.4."));
    qobject_cast<QAbstractButton*>(pane.versionRow()->control())->click();
    EXPECT_EQ(checks, 1);
    // Without an update channel the whole group is hidden, not just the version row.
    world.updates.setState(UpdateStatus::State::unavailable());
    EXPECT_TRUE(pane.updatesGroup()->isHidden());
}

// What a screen reader is told: a toggle is a check box with its state, and the sidebar's current section
// is the selected one, read through Qt's accessibility interface as the AT-SPI bridge reads it.
TEST(SettingsAccessibilityTest, TogglesAreCheckableAndTheSectionIsSelected) {
    SettingsWorld world;
    GeneralPane pane(world.settings, world.updates, QStringLiteral("1.4"), [] {});
    CorvaneToggle* toggle = toggleIn(pane, u"Sons");
    ASSERT_NE(toggle, nullptr);
    // The same interface is kept and questioned after each change, so its answers must come from
    // the toggle's current state and not from a copy made when it was created.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::CheckBox);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Sons"));
    EXPECT_TRUE(face->state().checkable);
    // The sequence ends on true, which the action further down relies on: one toggle must then
    // leave the sound setting off.
    for (const bool on : {true, false, true}) {
        world.settings.setSoundsEnabled(on);
        // Qt's state flags are integer bit-fields, so they are converted to bool before the
        // comparison.
        EXPECT_EQ(bool(face->state().checked), on);
        EXPECT_TRUE(face->text(QAccessible::Description).isEmpty()) << "the state is no description";
    }
    ASSERT_TRUE(face->actionInterface());
    const QStringList actions = face->actionInterface()->actionNames();
    EXPECT_TRUE(actions.contains(QAccessibleActionInterface::toggleAction()))
        << actions.join(' ').toStdString();
    // Works through the accessibility action rather than click(), the way a screen reader would,
    // and must change the stored setting too.
    face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(world.settings.soundsEnabled()) << "toggled through its action";
    EXPECT_FALSE(face->state().checked);

    SettingsView view(world.inputs(), true);
    // The section changes after the view is built, so the selected flag has to follow the route.
    // The loop expects it on the learning button and off on the others.
    world.route.setSection(S::learning);
    for (NavButton* button : view.visibleButtons()) {
        QAccessibleInterface* nav = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(nav, nullptr);
        EXPECT_TRUE(nav->state().selectable) << button->text().toStdString();
        EXPECT_EQ(bool(nav->state().selected), button->section() == S::learning)
            << button->text().toStdString();
        EXPECT_TRUE(nav->text(QAccessible::Description).isEmpty());
    }
}

TEST(SettingsPanesTest, ShortcutsPaneTogglesAndTranslateHint) {
    SettingsWorld world;
    // The null argument is the shortcut recorder; without one the pane shows the default keys,
    // which the last check looks for.
    ShortcutsPane pane(world.settings, nullptr);
    using A = AppSettings;
    checkToggles(pane, world.settings,
                 {{u"Menu Corvane au clic droit", &A::showsContextMenu, &A::setShowsContextMenu},
                  {u"Prendre la phrase sous le curseur", &A::takesSentenceUnderCursor,
                   &A::setTakesSentenceUnderCursor}});
    EXPECT_EQ(pane.translateRow()->hintLabel()->text(), QStringLiteral("Français vers anglais par défaut."));
    // The hint is read again from the same row after both languages change, so it must be rebuilt
    // when the settings change, not only when the pane is created.
    world.settings.setNativeLanguage(Language::german);
    world.settings.setTargetLanguage(Language::italian);
    EXPECT_EQ(pane.translateRow()->hintLabel()->text(), QStringLiteral("Allemand vers italien par défaut."));

    QStringList capRows;
    for (ShortcutCaps* caps : pane.findChildren<ShortcutCaps*>())
        capRows.append(caps->keys().join(QLatin1Char('+')));
    EXPECT_TRUE(capRows.contains(QStringLiteral("\u2190+\u2192")));
    EXPECT_TRUE(pane.contextMenuRow()->control()->isEnabled());

    // Where no right click in another application reaches Corvane, the switch is off and the row says why.
    world.settings.setShowsContextMenu(true);
    ShortcutsPane wayland(world.settings, nullptr, false);
    const auto* off = qobject_cast<CorvaneToggle*>(wayland.contextMenuRow()->control());
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->isEnabled());
    EXPECT_FALSE(off->isOn());
    EXPECT_TRUE(wayland.contextMenuRow()->hintLabel()->text().contains(u"Wayland"));
    EXPECT_TRUE(world.settings.showsContextMenu()) << "the choice is kept for the sessions that can show it";
    renderAt2x(wayland, QStringLiteral("settings-shortcuts-wayland"));
    EXPECT_TRUE(capRows.contains(QStringLiteral("Ctrl+Alt+Maj+Space")))
        << "without a recorder, the default keys";
}

TEST(SettingsPanesTest, LanguagesPaneEditsTheLearnedList) {
    SettingsWorld world;
    LanguagesPane pane(world.settings);
    // A fresh world already learns English at level B2, and the chip's accessible name carries
    // both language and level.
    ASSERT_EQ(pane.chips().size(), 1);
    EXPECT_EQ(pane.chips()[0]->accessibleName(), QStringLiteral("Anglais, niveau B2"));
    ASSERT_NE(pane.addMenu(), nullptr);
    QStringList addable;
    // English is already learned and French is the default native language; neither is offered for
    // adding.
    for (QAction* action : pane.addMenu()->menu()->actions())
        addable.append(action->text());
    EXPECT_EQ(addable, (QStringList{QStringLiteral("Espagnol"), QStringLiteral("Allemand"),
                                    QStringLiteral("Italien")}));
    // The last entry is Italian. It must be appended after English and start at A2; the size is
    // asserted first because the next lines read index 1.
    pane.addMenu()->menu()->actions().back()->trigger();
    ASSERT_EQ(world.settings.learnedLanguages().size(), 2u);
    EXPECT_EQ(world.settings.learnedLanguages()[1].language, Language::italian);
    EXPECT_EQ(world.settings.learnedLanguages()[1].level, CEFRLevel::a2);

    // The English chip: C1 moves its level; "Ne plus apprendre" removes it.
    QMenu* english = pane.chips()[0]->menu();
    for (QAction* action : english->actions())
        if (action->text() == QStringLiteral("C1"))
            action->trigger();
    EXPECT_EQ(world.settings.level(Language::english), CEFRLevel::c1);
    // The chip and its menu are fetched again rather than reused from above, so this step does not
    // depend on them surviving the level change. The removal is the last action of the menu.
    pane.chips()[0]->menu()->actions().back()->trigger();
    // The level is optional, and empty once the language is no longer learned.
    EXPECT_FALSE(world.settings.level(Language::english));

    // English is also the default target, so choosing it as the native language makes the two
    // collide. The target picker must then stop offering English, and its title must still agree
    // with the target stored in the settings.
    choose(pickerNamed(pane, QStringLiteral("Ma langue")), QStringLiteral("Anglais"));
    EXPECT_EQ(world.settings.nativeLanguage(), Language::english);
    SettingsPicker* target = pickerNamed(pane, QStringLiteral("Langue cible"));
    ASSERT_NE(target, nullptr);
    for (QAction* action : target->menu()->menu()->actions())
        EXPECT_NE(action->text(), QStringLiteral("Anglais")) << "the target never offers the native language";
    EXPECT_EQ(target->shownTitle(), displayName(world.settings.targetLanguage()));
}

TEST(SettingsPanesTest, LearningPaneStepperStopsAtItsBounds) {
    SettingsWorld world;
    LearningPane pane(world.settings);
    using A = AppSettings;
    checkToggles(pane, world.settings,
                 {{u"Expliquer chaque correction", &A::explainsCorrections, &A::setExplainsCorrections},
                  {u"Ajouter les fautes répétées aux révisions", &A::addsRepeatedMistakesToReviews,
                   &A::setAddsRepeatedMistakesToReviews},
                  {u"Révision espacée", &A::spacedRepetition, &A::setSpacedRepetition},
                  {u"Protéger ma série le week-end", &A::protectsWeekend, &A::setProtectsWeekend}});
    EXPECT_EQ(pane.goalLabel()->text(), QStringLiteral("5 corrections"));
    // Starts one step above the lower bound: the first click goes from 2 to 1 and disables the
    // button. The second click lands on a disabled button, which Qt ignores, so the goal stays at
    // 1.
    world.settings.setDailyGoal(2);
    pane.minusButton()->click();
    EXPECT_EQ(pane.goalLabel()->text(), QStringLiteral("1 correction"));
    EXPECT_FALSE(pane.minusButton()->isEnabled());
    pane.minusButton()->click();
    EXPECT_EQ(world.settings.dailyGoal(), 1);
    // The same at the top: at 20 plus is disabled while minus still works and gives 19.
    world.settings.setDailyGoal(20);
    EXPECT_FALSE(pane.plusButton()->isEnabled());
    pane.minusButton()->click();
    EXPECT_EQ(world.settings.dailyGoal(), 19);

    world.settings.setSpacedRepetition(false);
    SettingsPicker* reminder = pickerNamed(pane, QStringLiteral("Heure du rappel"));
    ASSERT_NE(reminder, nullptr);
    // The reminder time can still be chosen with spaced repetition switched off just above.
    EXPECT_TRUE(reminder->isEnabled());
    choose(reminder, QStringLiteral("18:00"));
    EXPECT_EQ(world.settings.reminderTime(), ReminderTime::evening);

    const QList<SegmentedTrack*> tracks = pane.findChildren<SegmentedTrack*>();
    ASSERT_EQ(tracks.size(), 2);
    // The challenge track is taken by its position among the pane's two tracks, so the count is
    // asserted first; a change in their order would break this step.
    Q_EMIT tracks[1]->segmentClicked(tracks[1]->spec().segments[1].value);
    EXPECT_EQ(world.settings.challengeMode(), ChallengeMode::repeated);
}

TEST(SettingsPanesTest, ModelPaneRemovesOnlyAfterConfirmationAndListsWhatWasSent) {
    SettingsWorld world;
    world.provisioner->isInstalled = true;
    // The catalog was created while the stub still said "not installed", so it has to be refreshed
    // for the pane to start with a ready model.
    world.catalog->refresh();
    // Each call to inputs() makes a new bundle, but the callbacks in all of them write to the same
    // world, so the counters below see what this pane does.
    ModelPane pane(world.settings, *world.catalog, world.journal, world.inputs().actions,
                   world.inputs().confirmRemoval);
    EXPECT_EQ(pane.modelRow()->hintLabel()->text(), QStringLiteral("4,2 Go, installé sur cet ordinateur."));
    EXPECT_TRUE(pane.stateNote()->isHidden());

    // With the answer set to no, pressing the button asks once and removes nothing. With yes, the
    // second press reaches the stub, which then reports the model as missing, so the button offers
    // a download and the note returns.
    world.confirms = false;
    pane.pressModelButton();
    EXPECT_EQ(world.confirmations, 1);
    EXPECT_EQ(world.provisioner->removals, 0) << "Annuler changes nothing";
    world.confirms = true;
    pane.pressModelButton();
    EXPECT_EQ(world.provisioner->removals, 1);
    EXPECT_EQ(pane.modelButton()->text(), QStringLiteral("Télécharger"));
    EXPECT_FALSE(pane.stateNote()->isHidden());

    using A = AppSettings;
    checkToggles(pane, world.settings,
                 {{u"Rapports de crash", &A::sharesCrashReports, &A::setSharesCrashReports},
                  {u"Statistiques d'usage anonymes", &A::sharesUsageStatistics, &A::setSharesUsageStatistics},
                  {u"Ignorer les champs sécurisés", &A::ignoresSecureFields, &A::setIgnoresSecureFields}});
    choose(pickerNamed(pane, QStringLiteral("Durée de conservation")), QStringLiteral("Toujours"));
    EXPECT_EQ(world.settings.historyRetention(), HistoryRetention::forever_);
    findNamed<LinkButton>(pane, QString()); // link buttons are found by text below
    for (LinkButton* link : pane.findChildren<LinkButton*>())
        if (link->text() == QStringLiteral("Effacer"))
            link->click();
    // Exactly one clear also shows that a single link in the pane has this text, since the loop
    // clicks each one that matches.
    EXPECT_EQ(world.historyClears, 1) << "the pane asks nothing; the shell confirms";

    // The record is added after the pane was built. The list must remain closed until its button
    // is pressed, whose text then changes to offer hiding it.
    world.journal.append(
        TelemetryRecord::of(QStringLiteral("app_opened"), {}, QDateTime::currentDateTimeUtc()));
    EXPECT_TRUE(pane.sentList()->isHidden());
    pane.sentButton()->click();
    EXPECT_FALSE(pane.sentList()->isHidden());
    EXPECT_EQ(pane.sentButton()->text(), QStringLiteral("Masquer"));
    // Gives the pane a definite width first; renderAt2x keeps the current width and recomputes the
    // height when a widget's height depends on its width.
    pane.resize(640, pane.heightForWidth(640));
    renderAt2x(pane, QStringLiteral("settings-model-sent-list"));
}

TEST(SettingsPanesTest, ModelPaneShowsTheCauseOfAFailedDownloadUnderItsMessage) {
    SettingsWorld world;
    ModelPane pane(world.settings, *world.catalog, world.journal, world.inputs().actions,
                   world.inputs().confirmRemoval);
    EXPECT_TRUE(pane.errorNote()->isHidden());
    // The failure has to be in place before the install starts. It carries a technical detail and
    // a cause: the note shows the general message, then a sentence for the cause on a second line,
    // and the HTTP detail does not appear.
    world.provisioner->installFailure = std::make_exception_ptr(CorvaneError::modelDownloadFailed(
        QStringLiteral("HTTP 503 for model.safetensors"), CorvaneError::DownloadCause::serverRefused));
    world.catalog->startInstall();
    // The install ends through the event loop, so events are processed until the catalog has no
    // task left. Checking the note before that could read the pane before the failure has arrived.
    while (world.catalog->hasInstallTask())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    EXPECT_FALSE(pane.errorNote()->isHidden());
    EXPECT_EQ(pane.errorNote()->text(),
              QStringLiteral("Le téléchargement du modèle a échoué.\nLe serveur refuse le "
                             "téléchargement pour l'instant : réessaie plus tard."));
    pane.resize(640, pane.heightForWidth(640));
    renderAt2x(pane, QStringLiteral("settings-model-download-failed"));
}

TEST(SettingsPanesTest, ExcludedAppsChipsRemoveTheirEntry) {
    SettingsWorld world;
    world.settings.setExcludedApps({{QStringLiteral("org.example.Terminal"), QStringLiteral("Terminal")},
                                    {QStringLiteral("org.example.VeryLongApplicationName"),
                                     QStringLiteral("Une application au nom vraiment très long")}});
    ModelPane pane(world.settings, *world.catalog, world.journal, world.inputs().actions,
                   world.inputs().confirmRemoval);
    // The chip is found by the shown name, not the identifier, and its remove button is searched
    // inside it. That button's accessible name includes the application, so several chips stay
    // distinguishable.
    QWidget* chip = findNamed<QWidget>(*pane.excludedArea(), QStringLiteral("Terminal"));
    ASSERT_NE(chip, nullptr);
    QAbstractButton* remove = findNamed<QAbstractButton>(*chip, QStringLiteral("Ne plus exclure Terminal"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    // The size is asserted before index 0 is read, and the surviving name shows that the click
    // removed its own entry and not the other one.
    ASSERT_EQ(world.settings.excludedApps().size(), 1u);
    EXPECT_EQ(world.settings.excludedApps()[0].name,
              QStringLiteral("Une application au nom vraiment très long"));
}

} // namespace
} // namespace corvane
