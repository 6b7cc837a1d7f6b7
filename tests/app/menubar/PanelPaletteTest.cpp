/*
 * Checks how the panel picks its colours: a named theme ignores the dark setting, the system theme
 * follows it, and that setting comes from the portal's value if it states a preference, else from
 * the palette's window colour.
 */
#include "shell/PanelPalette.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(PanelPalette, ThemeAndAppearanceChooseThePalette) {
    struct Case {
        PanelTheme theme;
        bool dark;
        bool graphite;
    };
    const Case cases[] = {
        {PanelTheme::system, true, true},   {PanelTheme::system, false, false},
        {PanelTheme::graphite, true, true}, {PanelTheme::graphite, false, true},
        {PanelTheme::givre, true, false},   {PanelTheme::givre, false, false},
    };
    for (const Case& c : cases) {
        // Addresses are compared below, so each palette function has to return the same object on
        // every call.
        const auto& expected = c.graphite ? CorvanePalette::graphite() : CorvanePalette::givre();
        EXPECT_EQ(&panelPalette(c.theme, c.dark), &expected) << rawValue(c.theme).toStdString() << c.dark;
    }
}

TEST(PanelPalette, ThePortalsPreferenceWinsAndThePaletteDecidesWithoutOne) {
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2A, 0x2A, 0x2E));
    struct Case {
        std::optional<uint> scheme;
        const QPalette& palette;
        bool expected;
    };
    // The first two set the portal against the palette: 1 means dark even over the light palette,
    // 2 light even over the dark one. 0 and a missing value leave the choice to the palette.
    const Case cases[] = {
        {1u, light, true},  {2u, dark, false},          {0u, dark, true},
        {0u, light, false}, {std::nullopt, dark, true}, {std::nullopt, light, false},
        {7u, light, false}, // an unknown value counts as no preference
    };
    for (const Case& c : cases)
        EXPECT_EQ(desktopIsDark(c.scheme, c.palette), c.expected) << (c.scheme ? int(*c.scheme) : -1);
}
