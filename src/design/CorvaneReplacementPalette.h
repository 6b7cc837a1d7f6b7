#pragma once

#include "design/RGBA.h"

namespace corvane {

// The two colours of the in-place replacement animation drawn over the host application.
struct CorvaneReplacementPalette {
    static constexpr RGBA ghost = RGBA::hex(0xA1A1B3);      // fading copies of the replaced words
    static constexpr RGBA tint = RGBA::hex(0x22C55E, 0.24); // laid over the rectangles of the new text
};

} // namespace corvane
