#pragma once

#include "design/RGBA.h"

namespace corvane {

// Colours of the logo tile, the rendered application icon and the disc behind the orb. Fixed: they do
// not follow the panel theme.
struct CorvaneBrand {
    static constexpr RGBA tile = RGBA::hex(0x000000);       // logo tile and application icon fill
    static constexpr RGBA tileStroke = RGBA::hex(0x2B2B2B); // border of the logo tile
    static constexpr RGBA mark = RGBA::white;               // the mark on the tile
    static constexpr RGBA markOnLight = RGBA::hex(0x1C1C28);
    static constexpr RGBA orbDisc = RGBA::hex(0x14141C); // dark disc behind the orb in the loading pill
    static constexpr RGBA orbDiscShadow = RGBA::hex(0x14141C, 0.6);
};

} // namespace corvane
