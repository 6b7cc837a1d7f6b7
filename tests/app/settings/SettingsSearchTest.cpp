/*
 * Checks the rules behind the settings search and the route that holds the open section, with no
 * view involved. A query gives a list of visible sections, and that list with the current section
 * decides whether the selection moves. The route then announces a change through its signal.
 */
#include "settings/SettingsSearch.h"

#include "kit/settings/SettingsRoute.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using S = SettingsSection;
using Sections = QList<SettingsSection>;

TEST(SettingsSearchTest, QueriesMatchFoldedTitlesAndKeywordsButNeverRawValues) {
    const Sections all{S::general, S::shortcuts, S::languages, S::learning, S::model};
    // Blank queries show all five sections. Outer spaces, case and accents do not count, so
    // "REVISION" and "révision" give the same result. A phrase must match as a whole: "A JOUR"
    // finds the general section, "MISE A JOUR" finds none. "shortcuts" finds nothing, although a
    // section has that name in code.
    const struct {
        QString query;
        Sections visible;
    } cases[] = {
        {QString(), all},
        {QStringLiteral("   \t "), all},
        {QStringLiteral("e"), all},
        {QStringLiteral("é"), all},
        {QStringLiteral("  Clavier  "), {S::shortcuts}},
        {QStringLiteral("REVISION"), {S::shortcuts, S::learning}},
        {QStringLiteral("révision"), {S::shortcuts, S::learning}},
        {QStringLiteral("mode"), {S::shortcuts, S::model}},
        {QStringLiteral("app"), {S::general, S::learning, S::model}},
        {QStringLiteral("A JOUR"), {S::general}},
        {QStringLiteral("MISE A JOUR"), {}},
        {QStringLiteral("conf"), {S::model}},
        {QStringLiteral("general"), {S::general}},
        {QStringLiteral("shortcuts"), {}},
        {QStringLiteral("xyz"), {}},
        {QStringLiteral("clavier\n"), {}}, // line breaks are not trimmed
        // The Linux edition's words, where they replace the Mac's.
        {QStringLiteral("notification"), {S::general}},
        {QStringLiteral("zone de notification"), {S::general}},
        {QStringLiteral("ordinateur"), {S::model}},
        {QStringLiteral("barre des menus"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsSearch::visibleSections(c.query), c.visible) << c.query.toStdString();
}

TEST(SettingsSearchTest, SelectionMovesOnlyWhenTheQueryHidesIt) {
    using SettingsSearch::sectionAfterQueryChange;
    using SettingsSearch::visibleSections;
    // The result is the section to move to, or nullopt to stay. "clavier" leaves only shortcuts,
    // so general moves there; a selection still visible, or an empty list, gives nullopt.
    EXPECT_EQ(sectionAfterQueryChange(visibleSections(u"clavier"), S::general), S::shortcuts);
    EXPECT_EQ(sectionAfterQueryChange(visibleSections(u"an"), S::languages), std::nullopt);
    EXPECT_EQ(sectionAfterQueryChange(visibleSections(u"xyz"), S::learning), std::nullopt)
        << "nothing visible: the pane stays";
    EXPECT_EQ(sectionAfterQueryChange(visibleSections(u""), S::shortcuts), std::nullopt);
}

TEST(SettingsRouteTest, StartsOnGeneralAndSignalsOnlyRealChanges) {
    SettingsRoute route;
    EXPECT_EQ(route.section(), S::general);
    // The spy is attached after construction and counts from zero, so one signal for two identical
    // calls proves that repeating a section is silent.
    QSignalSpy spy(&route, &SettingsRoute::sectionChanged);
    route.setSection(S::general);
    EXPECT_EQ(spy.count(), 0);
    route.setSection(S::model);
    route.setSection(S::model);
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
} // namespace corvane
