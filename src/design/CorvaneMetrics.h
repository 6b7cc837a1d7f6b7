#pragma once

#include <QPointF>
#include <QSizeF>

namespace corvane {

// Every shared length, size and position, in points (logical pixels). Views take their dimensions from
// here rather than from literals, so the panel, popover, quick menu, onboarding, settings and progress
// windows and the replacement overlay agree.
struct CorvaneMetrics {
    // Floating panel
    static constexpr double panelWidth = 480;          // a sentence
    static constexpr double panelWidthParagraph = 560; // a paragraph
    static constexpr double panelWidthLong = 1160;     // a long text, side-by-side layout
    static constexpr double panelLongCardHeight = 470;
    static constexpr double panelLongListWidth = 380;     // change list of the long layout
    static constexpr double panelTextCardMaxHeight = 260; // before the text card scrolls
    static constexpr double panelRadius = 26;
    static constexpr double panelGlowMargin = 36; // room kept around the glass for its glow
    static constexpr double panelGlowBlur = 24;
    static constexpr double panelGlowInset = 8;
    static constexpr double cardRadius = 16;
    static constexpr double softCardRadius = 14;
    static constexpr double logoTile = 28;
    static constexpr double logoTileRadius = 8;
    static constexpr double closeButton = 28;
    static constexpr double segmentHeight = 30;
    static constexpr double segmentTrackRadius = 12;
    static constexpr double segmentRadius = 9;
    static constexpr double headerSegmentHeight = 26; // mode picker in the panel header
    static constexpr double headerSegmentPadding = 12;
    static constexpr double headerTrackInset = 2;
    static constexpr double actionHeight = 38;
    static constexpr double actionRadius = 12;
    static constexpr double keyCap = 20;
    static constexpr double keyCapRadius = 6;
    static constexpr double panelMaxHeight = 720; // greatest height of the panel glass
    static constexpr double orbPillHeight = 46;   // loading pill
    static constexpr double orbDisc = 36;         // disc behind the orb in the pill
    static constexpr double orbInDisc = 28;
    static constexpr double statusOrbDisc = 20; // small orb disc of a status line
    static constexpr double statusOrb = 15;
    static constexpr double orbAloneDuration = 2.3; // seconds the orb is shown alone while loading
    // Menu-bar popover
    static constexpr double menuWidth = 340;
    static constexpr double menuRadius = 22;
    static constexpr double menuRowHeight = 34;
    static constexpr double menuRowRadius = 8;
    static constexpr double goalRing = 40; // daily-goal ring
    static constexpr double goalRingLine = 5;
    static constexpr QSizeF statusIconSize{18, 18}; // status item icon
    // Settings and progress windows
    static constexpr double windowRadius = 26;
    static constexpr QSizeF settingsSize{920, 620};
    // Window buttons: x of the first button's left edge, y of the buttons' centres, from the top-left.
    static constexpr QPointF settingsTrafficLights{26, 30};
    static constexpr QPointF progressTrafficLights{22, 32};
    static constexpr double trafficLightDiameter = 12;
    static constexpr double trafficLightPitch = 20; // button i is centred at x + 6 + 20 i
    static constexpr double settingsSidebarWidth = 220;
    static constexpr QSizeF progressSize{940, 700};
    static constexpr double groupRadius = 14;
    static constexpr double rowMinHeight = 48;
    static constexpr QSizeF toggleSize{42, 24};
    static constexpr double toggleKnob = 20;
    static constexpr double heatCell = 13;
    static constexpr double heatGap = 4;
    static constexpr int heatWeeks = 20; // columns of the heat map (a count)
    static constexpr double medal = 48;
    static constexpr double medalRadius = 16;
    static constexpr double toastHeight = 34;
    // Onboarding
    static constexpr QSizeF onboardingSize{760, 580};
    static constexpr double onboardingRadius = 30;
    static constexpr double onboardingGlowMargin = 60;
    static constexpr double onboardingGlowInset = 14;
    static constexpr double onboardingGlowBlur = 40;
    static constexpr double onboardingGutter = 56;
    static constexpr double onboardingCardRadius = 18;
    static constexpr double onboardingChipHeight = 42;
    static constexpr double onboardingChipRadius = 14;
    static constexpr double onboardingNavHeight = 42;
    static constexpr double onboardingNavRadius = 13;
    static constexpr QSizeF onboardingStageSize{680, 270}; // welcome stage: orb and word flow
    static constexpr double onboardingOrb = 230;
    static constexpr double onboardingBigKey = 64;
    static constexpr double onboardingLogo = 64;
    static constexpr double onboardingTipWidth = 320;
    // Quick command menu
    static constexpr double quickMenuWidth = 256;
    static constexpr double quickMenuRadius = 14;
    static constexpr double quickMenuPadding = 5;
    static constexpr double quickMenuRowHeight = 26;
    static constexpr double quickMenuRowRadius = 7;
    static constexpr double quickMenuHeaderHeight = 30;
    static constexpr double quickMenuSeparatorHeight = 11;
    static constexpr double quickMenuIcon = 14;
    static constexpr double quickMenuLogo = 18;
    static constexpr double quickMenuShadowMargin = 28;
    // Replacement overlay
    static constexpr double replaceTintRadius = 5;
    static constexpr double replaceTintOutset = 2;        // how far the tint extends beyond the text
    static constexpr double replaceGhostFontRatio = 0.78; // ghost font size / its rectangle's height
};

} // namespace corvane
