/*
 * Builds the shortcuts page once, in the constructor: a group of actions with their recorders,
 * then a group listing the panel's keys. Two inputs change what is built: without GlobalShortcuts,
 * static key caps stand in for the recorders, and without sight of right clicks, the menu toggle
 * is a disabled one tied to no setting. Afterwards the translate row's hint follows the language
 * settings through signals, while recorders and bound toggles look after themselves.
 */
#include "settings/ShortcutsPane.h"

#include "settings/PaneBindings.h"
#include "settings/PaneTexts.h"
#include "settings/ShortcutRecorder.h"
#include "shortcuts/ShortcutKeys.h"

#include <QVBoxLayout>

namespace corvane {

using namespace PaneBindings;
using A = AppSettings;

namespace {

// The default keys of each name, drawn when no recorder can run.
QStringList defaultKeys(ShortcutName name) {
    const ShortcutKeys keys = ShortcutKeys::from(defaultCombination(name));
    // Modifiers come first and the key last, one cap each: two modifiers and a key make three
    // caps.
    return keys.modifiers + QStringList{keys.key};
}

QWidget* recorder(GlobalShortcuts* shortcuts, ShortcutName name) {
    // Both results are plain widgets, so the rows are built the same way with or without a
    // recorder.
    if (!shortcuts)
        return new ShortcutCaps(defaultKeys(name));
    return new ShortcutRecorder(*shortcuts, name);
}

} // namespace

ShortcutsPane::ShortcutsPane(AppSettings& s, GlobalShortcuts* shortcuts, bool seesRightClicks,
                             QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto* actions = new SettingsGroup(QStringLiteral("Actions sur la sélection"), this);
    actions->addRow(
        new SettingsRow(QStringLiteral("Corriger"),
                        QStringLiteral("Orthographe, grammaire et syntaxe, dans la langue détectée."),
                        recorder(shortcuts, ShortcutName::correct)));
    // Kept in a member because its hint names the two languages and is rewritten when either
    // changes. The first text is set here, as the signals report only later changes.
    m_translate = new SettingsRow(QStringLiteral("Traduire vers la langue cible"),
                                  PaneTexts::translateHint(s.nativeLanguage(), s.targetLanguage()),
                                  recorder(shortcuts, ShortcutName::translate));
    actions->addRow(m_translate);
    actions->addRow(new SettingsRow(QStringLiteral("Reformuler, plus professionnel"), std::nullopt,
                                    recorder(shortcuts, ShortcutName::rephrase)));
    actions->addRow(new SettingsRow(QStringLiteral("Ouvrir la révision du jour"), std::nullopt,
                                    recorder(shortcuts, ShortcutName::dailyReview)));
    // Shown off where the menu cannot work; the stored choice is kept for the sessions that can show it.
    CorvaneToggle* contextMenu;
    if (seesRightClicks) {
        contextMenu = toggle(s, QStringLiteral("Menu Corvane au clic droit"), &A::showsContextMenu,
                             &A::setShowsContextMenu, &A::showsContextMenuChanged);
    } else {
        // Built directly instead of through toggle(), so it has no link to the settings and
        // setOn(false) below cannot overwrite the stored choice.
        contextMenu = new CorvaneToggle(QStringLiteral("Menu Corvane au clic droit"),
                                        CorvaneWindowPalette::toggleOn, CorvaneWindowPalette::toggleOff);
        contextMenu->setOn(false);
        contextMenu->setEnabled(false);
    }
    m_contextMenu = new SettingsRow(
        QStringLiteral("Menu Corvane au clic droit"),
        seesRightClicks
            ? QStringLiteral(
                  "Avec du texte sélectionné, les actions de Corvane s'affichent à côté du menu de l'app.")
            : QStringLiteral("Indisponible dans une session Wayland : Corvane n'y voit pas les clics droits "
                             "faits dans les autres apps. Les raccourcis marchent."),
        contextMenu);
    actions->addRow(m_contextMenu);
    layout->addWidget(actions);

    // The settings are captured by reference. They are also the sender, and the pane is the
    // context object, so the connections end when either is destroyed.
    const auto updateHint = [this, &s] {
        m_translate->setTexts(QStringLiteral("Traduire vers la langue cible"),
                              PaneTexts::translateHint(s.nativeLanguage(), s.targetLanguage()));
    };
    connect(&s, &AppSettings::nativeLanguageChanged, this, updateHint);
    connect(&s, &AppSettings::targetLanguageChanged, this, updateHint);

    auto* panel = new SettingsGroup(QStringLiteral("Dans le panneau"), this);
    // These keys are only displayed; nothing here binds them or lets them be changed. Each string
    // in a list becomes its own cap, so the row for browsing corrections shows two arrows.
    const std::pair<const char16_t*, QStringList> keys[] = {
        {u"Remplacer dans le texte", {QStringLiteral("\u21B5")}},
        {u"Changer de mode", {QStringLiteral("\u21E5")}},
        {u"Approfondir une règle", {QStringLiteral("E")}},
        {u"Écouter la traduction", {QStringLiteral("L")}},
        {u"Parcourir les corrections", {QStringLiteral("\u2190"), QStringLiteral("\u2192")}},
        {u"Fermer sans rien modifier", {QStringLiteral("esc")}},
    };
    for (const auto& [title, caps] : keys)
        panel->addRow(new SettingsRow(QString::fromUtf16(title), std::nullopt, new ShortcutCaps(caps)));
    // Unlike the fixed rows above, this one holds a live toggle bound to the setting through its
    // getter, setter and change signal.
    panel->addRow(new SettingsRow(
        QStringLiteral("Sans sélection, prendre la phrase sous le curseur"), std::nullopt,
        toggle(s, QStringLiteral("Prendre la phrase sous le curseur"), &A::takesSentenceUnderCursor,
               &A::setTakesSentenceUnderCursor, &A::takesSentenceUnderCursorChanged)));
    layout->addWidget(panel);
}

} // namespace corvane
