/*
 * Names compile-time colour constants, built from a hex value with an optional alpha or from
 * RGBA::white with its alpha replaced. Alpha is straight, so a translucent token's final look
 * depends on what lies beneath it, and its contrast can be judged only after compositing. The
 * arrays convert to the span that the gradient functions take, and their order is the order of the
 * stops. Equal values under different names are independent: changing one leaves the others as
 * they are.
 */
#pragma once

#include "design/RGBA.h"

#include <array>

namespace corvane {

// Colours of the settings and progress windows (light only), the review card and banner, the badge
// medals and the wallpapers behind rendered snapshots. Lists are gradients or stops, first stop first.
struct CorvaneWindowPalette {
    static constexpr RGBA windowFill = RGBA::hex(0xF8F8FC, 0.84);
    static constexpr RGBA windowStroke = RGBA::hex(0x1C1C28, 0.08);
    // opacity() sets the alpha outright, so this is white at 0.72; laid over windowFill the two
    // reach 0.72 + 0.84 × 0.28 = 0.955.
    static constexpr RGBA groupFill = RGBA::white.opacity(0.72); // a settings group
    static constexpr RGBA groupStroke = RGBA::hex(0x1C1C28, 0.06);
    static constexpr RGBA rowSeparator = RGBA::hex(0x1C1C28, 0.07);
    // Shares its RGB with `link`; only the alpha turns it into a tint.
    static constexpr RGBA navSelectedFill = RGBA::hex(0x4338CA, 0.12); // selected sidebar button
    static constexpr RGBA navSelectedText = RGBA::hex(0x312E81);
    static constexpr RGBA toggleOn = RGBA::hex(0x4F46E5); // settings toggles, review card
    // Over white this comes out near 0xD6D6DC: red is 28 × 0.18 + 255 × 0.82 = 214.
    static constexpr RGBA toggleOff = RGBA::hex(0x1C1C3C, 0.18);
    static constexpr RGBA link = RGBA::hex(0x4338CA);
    static constexpr RGBA selectionRing = RGBA::hex(0x4F46E5);
    static constexpr RGBA navGeneral = RGBA::hex(0x8E8EA0); // sidebar icons, by section
    static constexpr RGBA navShortcuts = RGBA::hex(0x4F46E5);
    static constexpr RGBA navLanguages = RGBA::hex(0x0EA5E9);
    static constexpr RGBA navLearning = RGBA::hex(0xF59E0B);
    static constexpr RGBA navModel = RGBA::hex(0xDB2777);
    // Activity heat map cells, from no activity (0) to the most (4).
    static constexpr std::array<RGBA, 5> heatLevels{RGBA::hex(0x1C1C3C, 0.07), RGBA::hex(0xC7CBFF),
                                                    RGBA::hex(0x8E95FF), RGBA::hex(0x5B57F5),
                                                    RGBA::hex(0x3730A3)};
    static constexpr std::array<RGBA, 2> mistakeTopGradient{RGBA::hex(0xFB923C), RGBA::hex(0xEA580C)};
    static constexpr std::array<RGBA, 2> mistakeGradient{RGBA::hex(0x8E95FF), RGBA::hex(0x4F46E5)};
    static constexpr std::array<RGBA, 2> levelGradient{RGBA::hex(0x6D6BFF), RGBA::hex(0x4338CA)};
    // Both stops are translucent: the backdrop shows through by 30% at the first and 35% at the
    // second.
    static constexpr std::array<RGBA, 2> reviewCardGradient{RGBA::white.opacity(0.7),
                                                            RGBA::hex(0xEEF0FF, 0.65)};
    static constexpr std::array<RGBA, 2> reviewBannerGradient{RGBA::hex(0x6D6BFF, 0.16),
                                                              RGBA::hex(0xFF8BD1, 0.14)};
    static constexpr RGBA clozeUnderline = RGBA::hex(0x8E95FF);
    static constexpr RGBA clozeText = RGBA::hex(0x3730A3);
    static constexpr std::array<RGBA, 2> medalOrange{RGBA::hex(0xFDBA74), RGBA::hex(0xEA580C)};
    static constexpr std::array<RGBA, 2> medalGreen{RGBA::hex(0x86EFAC), RGBA::hex(0x16A34A)};
    static constexpr std::array<RGBA, 2> medalIndigo{RGBA::hex(0xA5B4FC), RGBA::hex(0x4338CA)};
    static constexpr std::array<RGBA, 2> medalPink{RGBA::hex(0xF9A8D4), RGBA::hex(0xDB2777)};
    static constexpr RGBA medalLockedFill = RGBA::hex(0x1C1C3C, 0.07);
    static constexpr RGBA medalLockedStroke = RGBA::hex(0x1C1C3C, 0.12);
    static constexpr RGBA wallpaperBase = RGBA::hex(0xC8D3F2); // light wallpaper behind snapshots
    // Four blobs here but three in nightBlobs: a loop shared by both wallpapers must take its
    // count from the array.
    static constexpr std::array<RGBA, 4> wallpaperBlobs{RGBA::hex(0x8FB8FF), RGBA::hex(0xF6B3DC),
                                                        RGBA::hex(0xFFCB94), RGBA::hex(0xA9E7F2)};
    static constexpr RGBA nightBase = RGBA::hex(0x0B0C14); // dark wallpaper
    static constexpr std::array<RGBA, 3> nightBlobs{RGBA::hex(0x3B2A7A), RGBA::hex(0x0E5068),
                                                    RGBA::hex(0x5B2357)};
};

} // namespace corvane
