#pragma once

#include "design/CorvanePalette.h"
#include "kit/settings/SettingChoices.h"

#include <QPalette>
#include <optional>

namespace corvane {

// The palette of the surfaces drawn over other applications (the panel, the quick menu, the reward
// toast), from the user's panel theme and the desktop's appearance (surfacePalette in DesktopAppearance
// puts the two together for the views).

// Graphite for the graphite theme, givre for givre; for system, graphite when the desktop is dark.
const CorvanePalette& panelPalette(PanelTheme theme, bool desktopIsDark);

// Whether the desktop is dark: the portal's color-scheme (1 prefers dark, 2 prefers light) when it
// answered with a preference, else the lightness of the window palette's background.
bool desktopIsDark(std::optional<uint> portalColorScheme, const QPalette& windowPalette);

} // namespace corvane
