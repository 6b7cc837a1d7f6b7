/*
 * Passes the icon's rectangle through unchanged when the flight is possible; an empty result makes
 * the controller close the window without it.
 */
#include "onboarding/FlightTarget.h"

namespace corvane {

std::optional<QRect> flightTarget(bool reducesMotion, bool hasCompositor, const std::optional<QRect>& screen,
                                  const std::optional<QRect>& icon) {
    if (reducesMotion || !hasCompositor || !screen || !icon || icon->isEmpty())
        return std::nullopt;
    if (!screen->contains(icon->center()))
        return std::nullopt;
    return icon;
}

} // namespace corvane
