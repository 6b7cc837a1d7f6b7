#pragma once

#include "design/CorvanePalette.h"
#include "design/OnboardingWordFlow.h"

#include <array>

namespace corvane {

// The onboarding window's palette (`look`, derived from givre) and the colours of its own controls.
struct CorvaneOnboardingPalette {
    // givre with 25 roles replaced (isDark stays false). Also used by the onboarding tip of the status item.
    static const CorvanePalette& look();

    static constexpr RGBA trafficLight = RGBA::hex(0x1C1C3C, 0.14); // the window's own button dots
    static constexpr RGBA trafficLightHover = RGBA::hex(0x1C1C3C, 0.26);
    // Radial glow behind the welcome stage's orb, with one stop location per colour.
    static constexpr std::array<RGBA, 3> orbGlow{RGBA::hex(0x818CF8, 0.35), RGBA::hex(0x22D3EE, 0.12),
                                                 RGBA::hex(0x000000, 0)};
    static constexpr std::array<double, 3> orbGlowStops{0, 0.45, 0.7};
    static constexpr RGBA wordSource = RGBA::hex(0x26263A); // source words of the welcome word flow
    static constexpr RGBA choiceOnFill = RGBA::hex(0x818CF8, 0.22);
    static constexpr RGBA choiceOnStroke = RGBA::hex(0xA5B4FC, 0.7);
    static constexpr RGBA choiceOnShadow = RGBA::hex(0x818CF8, 0.7);
    static constexpr RGBA accessIcon = RGBA::hex(0x3730A3); // icons of the access and sharing steps
    static constexpr RGBA toggleOn = RGBA::hex(0x6366F1);   // habit toggles of the daily-rhythm step
    static constexpr RGBA toggleOff = RGBA::hex(0x1C1C3C, 0.14);
    static constexpr RGBA dotOff = RGBA::hex(0x1C1C3C, 0.14); // progress dot of a step not yet reached
    static constexpr RGBA bigKeyFill = RGBA::white;           // large key cap of the shortcut step
    static constexpr RGBA bigKeyText = RGBA::hex(0x1C1C28);
    static constexpr RGBA bigKeyStroke = RGBA::hex(0x1C1C28, 0.12);
    static constexpr RGBA bigKeyEdge = RGBA::hex(0x1C1C28, 0.18); // lower edge, visible until pressed
    static constexpr RGBA tipButtonFill = RGBA::hex(0x1C1C3C, 0.11);
    static constexpr RGBA answerOffFill = RGBA::white.opacity(0.75);
    static constexpr RGBA answerOffStroke = RGBA::hex(0x1C1C3C, 0.12);
    static constexpr RGBA tipButtonStroke = RGBA::hex(0x1C1C3C, 0.13);

    // Colour of a translated word of the word flow, by its tint (opaque).
    static constexpr RGBA word(OnboardingWordFlow::Tint tint) {
        switch (tint) {
        case OnboardingWordFlow::Tint::indigo:
            return RGBA::hex(0x4F46E5);
        case OnboardingWordFlow::Tint::violet:
            return RGBA::hex(0x7C3AED);
        case OnboardingWordFlow::Tint::pink:
            return RGBA::hex(0xB522C7);
        case OnboardingWordFlow::Tint::green:
            return RGBA::hex(0x0F6B37);
        }
        return RGBA::hex(0x4F46E5);
    }
};

} // namespace corvane
