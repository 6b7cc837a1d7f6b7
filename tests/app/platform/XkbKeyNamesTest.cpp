/*
 * Checks how a key combination is written for sway, the portal and GNOME, and how their spellings
 * are compared. The first test runs one table through three functions that must all answer or all
 * refuse. The other two compare canonical results with each other, not with a literal, so the
 * canonical form itself may change freely.
 */
#include "platform/XkbKeyNames.h"

#include <gtest/gtest.h>

using namespace corvane;
using M = ShortcutModifier;

namespace {

// A null sway marks a combination that has no spelling; portal and gnome are then not read.
struct Spelling {
    KeyCombination combination;
    const char* sway;
    const char* portal;
    const char* gnome;
};

TEST(XkbKeyNames, CombinationsAreSpelledAsSwayAndThePortalReadThem) {
    // Modifier names do not carry over: M::command is written Ctrl and M::control is written Mod4,
    // LOGO or Super.
    const Spelling cases[] = {
        {{Qt::Key_Space, M::command | M::option}, "Ctrl+Mod1+space", "CTRL+ALT+space", "<Control><Alt>space"},
        {{Qt::Key_Space, M::command | M::option | M::shift},
         "Ctrl+Mod1+Shift+space",
         "CTRL+ALT+SHIFT+space",
         "<Control><Alt><Shift>space"},
        // Letters are the unshifted key's keysym, lower case, whatever Shift does.
        {{Qt::Key_R, M::control | M::shift}, "Mod4+Shift+r", "LOGO+SHIFT+r", "<Super><Shift>r"},
        {{Qt::Key_F12, {}}, "F12", "F12", "F12"},
        {{Qt::Key_PageDown, M::command}, "Ctrl+Next", "CTRL+Next", "<Control>Next"},
        {{Qt::Key_Eacute, M::option}, "Mod1+eacute", "ALT+eacute", "<Alt>eacute"},
        {{Qt::Key_Space, M::function | M::option}, nullptr, nullptr, nullptr},
        {{Qt::Key_unknown, M::option}, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto sway = swayKeys(c.combination);
        const auto portal = portalTrigger(c.combination);
        const auto gnome = gnomeAccelerator(c.combination);
        SCOPED_TRACE(c.combination.storageText().toStdString());
        if (!c.sway) {
            EXPECT_FALSE(sway);
            EXPECT_FALSE(portal);
            EXPECT_FALSE(gnome);
            continue;
        }
        // The lines below dereference all three optionals, so a missing one ends the test here.
        ASSERT_TRUE(sway && portal && gnome);
        EXPECT_EQ(*gnome, QString::fromLatin1(c.gnome));
        EXPECT_EQ(*sway, QString::fromLatin1(c.sway));
        EXPECT_EQ(*portal, QString::fromLatin1(c.portal));
    }
}

TEST(XkbKeyNames, SwaysSynonymsAndModifierOrderCompareEqual) {
    const QString ours = canonicalSwayKeys(QStringLiteral("Ctrl+Mod1+space"));
    for (const char* same : {"mod1+ctrl+space", "Control+Alt+space", "Alt+Ctrl+Space"})
        EXPECT_EQ(canonicalSwayKeys(QString::fromLatin1(same)), ours) << same;
    EXPECT_EQ(canonicalSwayKeys(QStringLiteral("Mod4+R")), canonicalSwayKeys(QStringLiteral("Super+r")));
    // Each differs from ours by one modifier or by the key, so equality must not come from
    // dropping an unmatched part.
    for (const char* other : {"Ctrl+space", "Ctrl+Mod1+Shift+space", "Ctrl+Mod4+space", "Ctrl+Mod1+Return"})
        EXPECT_NE(canonicalSwayKeys(QString::fromLatin1(other)), ours) << other;
}

TEST(XkbKeyNames, GnomeSynonymsAndModifierOrderCompareEqual) {
    const QString ours = canonicalGnomeAccelerator(QStringLiteral("<Control><Alt>space"));
    for (const char* same : {"<Alt><Control>space", "<Primary><Alt>Space", "<Ctrl><Mod1>space"})
        EXPECT_EQ(canonicalGnomeAccelerator(QString::fromLatin1(same)), ours) << same;
    // The last entry has the right modifiers but no key.
    for (const char* other :
         {"<Control>space", "<Control><Alt><Shift>space", "<Super><Alt>space", "<Control><Alt>"})
        EXPECT_NE(canonicalGnomeAccelerator(QString::fromLatin1(other)), ours) << other;
}

} // namespace
