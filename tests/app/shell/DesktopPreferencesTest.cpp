/*
 * Checks how settings sent by the desktop and the app's own settings together decide motion and
 * colours. DesktopPreferences takes group, key and value triples and derives the two answers,
 * while DesktopAppearance takes the same triples and signals changes. The free functions
 * reducesMotion and surfacePalette then weigh that against AppSettings. The first test uses a
 * table with fresh preferences per case; the second drives one set of objects through steps that
 * build on each other, so their order matters.
 */
#include "kit/settings/AppSettings.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "shell/DesktopAppearance.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace corvane;
using namespace Qt::StringLiterals;

namespace {

const QString appearance = u"org.freedesktop.appearance"_s;
const QString gnome = u"org.gnome.desktop.interface"_s;
const QString kde = u"org.kde.kdeglobals.KDE"_s;

// The arguments of one call to take. Within a case the order counts, because a later value for the
// same key replaces the earlier one.
struct Setting {
    QString group;
    QString key;
    QVariant value;
};

// What the desktop's settings, in the types portals really send, make of motion and colour.
TEST(DesktopPreferences, TheDesktopsSettingsDecideMotionAndScheme) {
    struct Case {
        const char* name;
        QList<Setting> settings;
        bool disablesAnimations;
        std::optional<uint> colorScheme;
    };
    // Each source is remembered separately, so GNOME saying "on" does not cancel a KDE factor of
    // 0. That factor turns animations off at exactly 0: 0.25 still animates, and a negative one is
    // disregarded. For the colour scheme, 1 is dark and 2 is light.
    const Case cases[] = {
        {"nothing said", {}, false, std::nullopt},
        {"GNOME animations off", {{gnome, u"enable-animations"_s, false}}, true, std::nullopt},
        {"GNOME animations on", {{gnome, u"enable-animations"_s, true}}, false, std::nullopt},
        {"animations off as text", {{gnome, u"enable-animations"_s, u"false"_s}}, true, std::nullopt},
        {"KDE factor 0 as text", {{kde, u"AnimationDurationFactor"_s, u"0"_s}}, true, std::nullopt},
        {"KDE factor 0 as a number", {{kde, u"AnimationDurationFactor"_s, 0.0}}, true, std::nullopt},
        {"KDE slower animations", {{kde, u"AnimationDurationFactor"_s, u"0.25"_s}}, false, std::nullopt},
        {"KDE factor unreadable", {{kde, u"AnimationDurationFactor"_s, u""_s}}, false, std::nullopt},
        {"KDE factor negative", {{kde, u"AnimationDurationFactor"_s, -1.0}}, false, std::nullopt},
        {"reduced-motion asked", {{appearance, u"reduced-motion"_s, 1u}}, true, std::nullopt},
        {"reduced-motion no preference", {{appearance, u"reduced-motion"_s, 0u}}, false, std::nullopt},
        {"any one off is enough",
         {{gnome, u"enable-animations"_s, true}, {kde, u"AnimationDurationFactor"_s, u"0"_s}},
         true,
         std::nullopt},
        {"turned back on",
         {{gnome, u"enable-animations"_s, false}, {gnome, u"enable-animations"_s, true}},
         false,
         std::nullopt},
        {"dark", {{appearance, u"color-scheme"_s, 1u}}, false, 1u},
        {"light", {{appearance, u"color-scheme"_s, 2u}}, false, 2u},
        {"a scheme of the wrong type is forgotten",
         {{appearance, u"color-scheme"_s, 1u}, {appearance, u"color-scheme"_s, u"dark"_s}},
         false,
         std::nullopt},
        {"another key of the same group changes nothing",
         {{gnome, u"enable-hot-corners"_s, false}},
         false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        DesktopPreferences preferences;
        for (const Setting& s : c.settings)
            preferences.take(s.group, s.key, s.value);
        EXPECT_EQ(preferences.disablesAnimations(), c.disablesAnimations) << c.name;
        EXPECT_EQ(preferences.colorScheme, c.colorScheme) << c.name;
    }
    DesktopPreferences preferences;
    EXPECT_FALSE(preferences.take(gnome, u"gtk-theme"_s, u"Adwaita"_s)) << "not one of ours";
    // The result says whether the key is a known one, not whether its value was usable: an invalid
    // QVariant still gives true.
    for (const DesktopPreferences::Key& key : DesktopPreferences::keys())
        EXPECT_TRUE(preferences.take(key.group, key.key, QVariant())) << key.key.toStdString();
}

// The one source of every view: the app's own level and CORVANE_REDUCE_MOTION keep working beside the
// desktop, and a fixed theme is not the desktop's to change.
TEST(DesktopPreferences, TheAppAndTheDesktopBothDecide) {
    // The variable may be set in the shell that runs the tests, which would make the first
    // expectations fail.
    qunsetenv("CORVANE_REDUCE_MOTION");
    AppSettings settings{std::make_shared<InMemorySettingsStore>()};
    DesktopAppearance desktop;
    QSignalSpy changed(&desktop, &DesktopAppearance::changed);
    EXPECT_FALSE(reducesMotion(settings, &desktop));
    // The desktop is optional: with a null pointer the app's settings and the environment decide
    // alone.
    EXPECT_FALSE(reducesMotion(settings, nullptr));

    desktop.take(gnome, u"enable-animations"_s, false);
    EXPECT_EQ(changed.count(), 1);
    desktop.take(gnome, u"enable-animations"_s, false);
    EXPECT_EQ(changed.count(), 1) << "the same value again is no change";
    desktop.take(gnome, u"gtk-theme"_s, u"Adwaita"_s);
    // A key that is not followed must not signal a change either.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(reducesMotion(settings, &desktop));
    desktop.take(gnome, u"enable-animations"_s, true);
    EXPECT_FALSE(reducesMotion(settings, &desktop));
    settings.setAnimationLevel(AnimationLevel::reduced);
    EXPECT_TRUE(reducesMotion(settings, &desktop));
    settings.setAnimationLevel(AnimationLevel::full);
    // The desktop allows animations and the level is full again, so the variable alone accounts
    // for the next result. It is set after the objects were built, so it has to be read at the
    // time of the call.
    qputenv("CORVANE_REDUCE_MOTION", "1");
    EXPECT_TRUE(reducesMotion(settings, &desktop));
    // Removed again so that it does not affect the checks and tests that run later in this
    // process.
    qunsetenv("CORVANE_REDUCE_MOTION");

    settings.setPanelTheme(PanelTheme::system);
    desktop.take(appearance, u"color-scheme"_s, 1u);
    // Compares addresses: the function returns a reference to the shared palette itself, not a
    // copy with equal colours.
    EXPECT_EQ(&surfacePalette(settings, &desktop), &CorvanePalette::graphite());
    desktop.take(appearance, u"color-scheme"_s, 2u);
    EXPECT_EQ(&surfacePalette(settings, &desktop), &CorvanePalette::givre());
    // The desktop still says 2, which gave givre just above, so graphite can only come from the
    // fixed theme.
    settings.setPanelTheme(PanelTheme::graphite);
    EXPECT_EQ(&surfacePalette(settings, &desktop), &CorvanePalette::graphite());
}

} // namespace
