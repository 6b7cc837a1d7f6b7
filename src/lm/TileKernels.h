#pragma once

#include "lm/Kernels.h"

namespace corvane::lm {

// Decode kernels over tiled 4-bit matrices (WeightTiles.h): rows [r0, r1) in whole tiles, n tokens of
// row-major split-order activations (at most QuantizedActivations::kTileTokens). Each block's row sums are
// exact integers folded in float exactly as the row-layout kernels fold them, so results are bit for bit
// theirs. Built for x86-64-v3 (the 512-bit one for AVX-512 VNNI): call only from the matching kernel table.
void q4TileRows(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1);
void q4TileRows512(const WeightMatrix& w, const QuantizedActivations& qx, int n, float* y, int r0, int r1);

} // namespace corvane::lm
