/*
 * Each function pairs one segment kind with a copy of a zero-terminated UTF-16 literal, so callers
 * pass no length and text ends at the first zero.
 */
#pragma once

#include "kit/diff/DiffSegment.h"

// Short builders for expected diff segments.
namespace corvane::testing {

inline DiffSegment eq(const char16_t* text) {
    return {DiffSegment::Kind::equal, QString::fromUtf16(text)};
}
inline DiffSegment del(const char16_t* text) {
    return {DiffSegment::Kind::deletion, QString::fromUtf16(text)};
}
inline DiffSegment ins(const char16_t* text) {
    return {DiffSegment::Kind::insertion, QString::fromUtf16(text)};
}

} // namespace corvane::testing
