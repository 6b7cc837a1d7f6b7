/*
 * Picks one of two palettes from the user's theme and the desktop's darkness.
 */
#include "shell/PanelPalette.h"

namespace corvane {

const CorvanePalette& panelPalette(PanelTheme theme, bool desktopIsDark) {
    return usesDarkGlass(theme, desktopIsDark) ? CorvanePalette::graphite() : CorvanePalette::givre();
}

bool desktopIsDark(std::optional<uint> portalColorScheme, const QPalette& windowPalette) {
    if (portalColorScheme == 1u)
        return true;
    if (portalColorScheme == 2u)
        return false;
    // Reached without an answer or with any other value; a lightness of exactly 0.5 counts as
    // light.
    return windowPalette.color(QPalette::Window).lightnessF() < 0.5;
}

} // namespace corvane
