#pragma once

#include <QRect>
#include <optional>

namespace corvane {

// Where the closing flight of the onboarding window lands: the tray icon, when the picture can fly there.
// It cannot under reduced motion, without a compositor (the overlay would not be see-through), without a
// known screen or icon, or when the icon's middle is on another screen than the window.
std::optional<QRect> flightTarget(bool reducesMotion, bool hasCompositor, const std::optional<QRect>& screen,
                                  const std::optional<QRect>& icon);

} // namespace corvane
