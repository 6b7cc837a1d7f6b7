/*
 * Holds the titles, symbols, tints and French keywords of the five settings sections and filters
 * them by a typed query. visibleSections() normalises the query once, then looks for it inside
 * each section's title and keywords; sectionAfterQueryChange() takes that result and decides
 * whether the selection has to move. Nothing here keeps state besides the constant table.
 */
#include "settings/SettingsSearch.h"

#include "design/CorvaneWindowPalette.h"
#include "kit/text/TextRules.h"

#include <array>

namespace corvane::SettingsSearch {
namespace {

using S = SettingsSection;

// Indexed by the enum's integer value in info(), so the entries must stay in the order of
// SettingsSection, and a new section needs its entry at the matching place. Built once, on first
// use.
const std::array<SettingsSectionInfo, 5>& table() {
    static const std::array<SettingsSectionInfo, 5> sections{{
        {QStringLiteral("Général"),
         QStringLiteral("gearshape.fill"),
         CorvaneWindowPalette::navGeneral,
         {QStringLiteral("démarrage"), QStringLiteral("connexion"), QStringLiteral("zone de notification"),
          QStringLiteral("position"), QStringLiteral("panneau"), QStringLiteral("animations"),
          QStringLiteral("sons"), QStringLiteral("apparence"), QStringLiteral("graphite"),
          QStringLiteral("givre"), QStringLiteral("mises à jour"), QStringLiteral("version")}},
        {QStringLiteral("Raccourcis"),
         QStringLiteral("keyboard.fill"),
         CorvaneWindowPalette::navShortcuts,
         {QStringLiteral("corriger"), QStringLiteral("traduire"), QStringLiteral("reformuler"),
          QStringLiteral("révision"), QStringLiteral("écouter"), QStringLiteral("mode"),
          QStringLiteral("clavier"), QStringLiteral("phrase"), QStringLiteral("curseur"),
          QStringLiteral("clic droit")}},
        {QStringLiteral("Langues"),
         QStringLiteral("globe"),
         CorvaneWindowPalette::navLanguages,
         {QStringLiteral("français"), QStringLiteral("anglais"), QStringLiteral("espagnol"),
          QStringLiteral("allemand"), QStringLiteral("italien"), QStringLiteral("variante"),
          QStringLiteral("niveau"), QStringLiteral("détecter")}},
        {QStringLiteral("Apprentissage"),
         QStringLiteral("star.fill"),
         CorvaneWindowPalette::navLearning,
         {QStringLiteral("expliquer"), QStringLiteral("détail"), QStringLiteral("défi"),
          QStringLiteral("fautes répétées"), QStringLiteral("objectif"), QStringLiteral("révision espacée"),
          QStringLiteral("rappel"), QStringLiteral("série"), QStringLiteral("week-end")}},
        {QStringLiteral("Confidentialité"),
         QStringLiteral("sparkles"),
         CorvaneWindowPalette::navModel,
         {QStringLiteral("moteur"), QStringLiteral("modèle"), QStringLiteral("télécharger"),
          QStringLiteral("confidentialité"), QStringLiteral("sécurisés"), QStringLiteral("apps exclues"),
          QStringLiteral("historique"), QStringLiteral("effacer"), QStringLiteral("local"),
          QStringLiteral("ordinateur"), QStringLiteral("partager"), QStringLiteral("crash"),
          QStringLiteral("statistiques"), QStringLiteral("envoyé")}},
    }};
    return sections;
}

bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Narrows the view without copying, so the result is valid only as long as the caller's text. A
// text of nothing but spaces and tabs ends empty.
QStringView trimSpacesAndTabs(QStringView text) {
    while (!text.isEmpty() && isSpaceOrTab(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && isSpaceOrTab(text.back()))
        text.chop(1);
    return text;
}

} // namespace

const SettingsSectionInfo& info(SettingsSection section) {
    // No bounds check: the value has to be one of the table's five sections.
    return table()[static_cast<std::size_t>(section)];
}

QList<SettingsSection> visibleSections(QStringView query) {
    // Both sides are folded, so "REVI" finds "révision" in Raccourcis and "révision espacée" in
    // Apprentissage.
    const QString needle = text::folded(trimSpacesAndTabs(query));
    QList<SettingsSection> visible;
    for (SettingsSection section : allCases<SettingsSection>()) {
        const SettingsSectionInfo& entry = info(section);
        if (needle.isEmpty() || text::folded(entry.title).contains(needle)) {
            visible.append(section);
            continue;
        }
        for (const QString& keyword : entry.keywords)
            if (text::folded(keyword).contains(needle)) {
                // One hit is enough; the break keeps a section with several matching keywords from
                // being listed twice.
                visible.append(section);
                break;
            }
    }
    return visible;
}

// With "revi" typed, Langues gives way to Raccourcis, the first match, while Apprentissage stays
// selected. With no match at all the current section stays too.
std::optional<SettingsSection> sectionAfterQueryChange(const QList<SettingsSection>& visible,
                                                       SettingsSection current) {
    if (visible.isEmpty() || visible.contains(current))
        return std::nullopt;
    return visible.front();
}

} // namespace corvane::SettingsSearch
