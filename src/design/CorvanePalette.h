#pragma once

#include "design/RGBA.h"

#include <QList>

namespace corvane {

// The colour roles of the glass interface (floating panel, toast, quick menu, popover, onboarding,
// settings and progress windows). Views never name a colour: they read the palette of their window's
// ThemeEnvironment and take a role. Two palettes exist, the dark `graphite` and the light `givre`; a
// variant copies one and replaces roles (CorvaneOnboardingPalette::look does).
//
// A palette is a flat value; its five lists are implicitly shared and never changed after building, so
// copies need no lock. Every list has at least one colour (the glow halo closes its circle by repeating
// the first glow colour).
struct CorvanePalette {
    RGBA textPrimary;       // main text: titles, results, labels of most controls
    RGBA textStrong;        // result texts, titles of cards and options, selected controls
    RGBA textBody;          // secondary buttons, steppers, menu rows
    RGBA textSecondary;     // descriptions, the quoted source text, unselected chips
    RGBA textMuted;         // hints, footers, section headers
    RGBA textLabel;         // small upper-case labels and the loading status text
    RGBA glassFill;         // fill of a glass surface when no other fill is given; menu rows
    RGBA glassStrokeBright; // bright end of a glass surface's border gradient
    RGBA glassStrokeDim;    // dim end of that gradient
    RGBA glassShadow;       // shadow under a glass surface
    RGBA cardFill;          // option card inside glass
    RGBA cardStroke;        // border of a card inside glass
    RGBA softCardFill;      // borderless soft card
    RGBA chipFill;          // small status chip
    RGBA trackFill;         // track behind segmented controls, progress bars, rings and banners
    RGBA segmentSelectedFill;
    RGBA segmentSelectedText;
    RGBA controlFill;   // secondary buttons and steppers
    RGBA controlStroke; // border of secondary buttons, steppers and answer options
    RGBA separator;     // hairlines
    RGBA hoverFill;     // behind a hovered icon button or menu row
    QList<RGBA> primaryButtonGradient;
    RGBA primaryButtonText; // text and icons on the primary gradient (primary button, key caps on it, listen)
    RGBA primaryButtonShadow;
    RGBA accent;         // progress, selected choices
    RGBA accentTintFill; // translucent accent behind tags and banners
    RGBA accentTintText; // text on an accent tint
    RGBA highlightTerm;  // emphasised terms inside running text
    QList<RGBA> glow;    // colours of the turning glow halo, in drawing order
    double glowOpacity = 0;
    RGBA toneOnFill; // selected tone or style chip
    RGBA toneOnText;
    RGBA toneOffFill; // unselected chip
    RGBA toneOffText;
    RGBA deletionText; // removed words of a correction, its change list and rule details
    RGBA deletionFill;
    RGBA insertionText; // inserted words
    RGBA insertionFill;
    RGBA success; // success marks and icons
    RGBA successText;
    QList<RGBA> successGradient;
    RGBA warningText;
    RGBA warningFill;
    RGBA danger; // destructive and error marks
    RGBA xpText; // experience-points chip
    RGBA xpFill;
    RGBA xpShine; // shine sweeping over that chip
    RGBA amberChipFill;
    RGBA flameFill; // streak flame
    RGBA flameStroke;
    QList<RGBA> streakGradient;
    RGBA keyFill; // key cap
    RGBA keyText;
    RGBA keyStroke;
    RGBA selectionIdle;  // text-selection highlight at rest
    RGBA selectionSweep; // the sweep passing over it
    RGBA orbPillFill;    // loading pill behind the orb
    RGBA inkButtonFill;  // solid, high-contrast action button
    RGBA inkButtonText;
    RGBA focusFill; // focused item
    RGBA focusStroke;
    RGBA skeletonFill;  // placeholder bars while content loads
    RGBA skeletonShine; // what they pulse towards
    RGBA waveIdle;      // listening wave bars when idle
    QList<RGBA> waveGradient;
    bool isDark = false;

    // The dark palette.
    static const CorvanePalette& graphite();
    // The light palette.
    static const CorvanePalette& givre();

    // The opaque colour the palette is designed to sit on (#0B0C14 dark, #C8D3F2 light): composite a
    // translucent role over it before measuring contrast.
    RGBA referenceBackdrop() const;

    bool operator==(const CorvanePalette&) const = default;
};

} // namespace corvane
