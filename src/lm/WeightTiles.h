#pragma once

#include "lm/Quant.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace corvane::lm {

class ThreadPool;

// A 4-bit matrix with groups of 64 and bf16 scales can be laid out in tiles of 16 rows, which the decode
// kernels read as one sequential stream with each row in its own vector lane: a block's row sums build up
// in place, with no horizontal sums and no transposed scales. One record per tile and block of 64 columns:
//   bytes 64 k + 4 i .. 64 k + 4 i + 3 (k < 8, i < 16): bytes 4 k .. 4 k + 3 of row i's 32 code bytes;
//   bytes 512 + 2 i: row i's bf16 scale; bytes 544 + 2 i: its bf16 bias.
// Records of a tile follow each other, and tiles follow each other: rows [r0, r1) in whole tiles are one run.
struct WeightTileLayout {
    static constexpr int kRows = 16;
    static constexpr size_t kScaleOffset = 512;
    static constexpr size_t kBiasOffset = 544;
    static constexpr size_t kRecordBytes = 576;
};

// Whether `w` can be tiled: 4-bit, groups of 64, bf16 scales, whole tiles of rows.
bool canTile(const WeightMatrix& w);
// Bytes of the tiled copy of `w`: the same as its codes, scales and biases.
size_t tiledBytes(const WeightMatrix& w);

inline const std::byte* tileRecord(const WeightMatrix& w, int tile, int block) {
    return w.tiles + (size_t(tile) * size_t(w.cols / 64) + size_t(block)) * WeightTileLayout::kRecordBytes;
}

// Byte m of row r's packed codes (as in the row layout), read from the tiles.
inline uint8_t tileCodeByte(const WeightMatrix& w, int r, int m) {
    const std::byte* rec = tileRecord(w, r / WeightTileLayout::kRows, m / 32);
    return uint8_t(rec[size_t(m % 32 / 4) * 64 + size_t(r % WeightTileLayout::kRows) * 4 + size_t(m % 4)]);
}

// The bf16 scale (or bias) of row r, group g, read from the tiles.
inline uint16_t tileScale(const WeightMatrix& w, int r, int g, bool bias) {
    const std::byte* rec = tileRecord(w, r / WeightTileLayout::kRows, g);
    uint16_t v;
    std::memcpy(&v,
                rec + (bias ? WeightTileLayout::kBiasOffset : WeightTileLayout::kScaleOffset) +
                    2 * size_t(r % WeightTileLayout::kRows),
                2);
    return v;
}

// Writes the records of tiles [t0, t1) of `w`, read from its row-layout arrays, to `out` (the tiled copy's
// first byte).
void writeTiles(const WeightMatrix& w, std::byte* out, int t0, int t1);

// Tiled copies of a model's matrices in anonymous memory. Immutable once built; any thread may read them.
class WeightTiles {
public:
    WeightTiles() = default;
    ~WeightTiles();
    WeightTiles(WeightTiles&& other) noexcept;
    WeightTiles& operator=(WeightTiles&& other) noexcept;
    WeightTiles(const WeightTiles&) = delete;
    WeightTiles& operator=(const WeightTiles&) = delete;

    // Tiles every matrix that canTile, points its `tiles` at the copy, and hands the mapped pages of its
    // row-layout arrays back to the file cache a slice at a time, so that resident memory holds both
    // layouts of only a few slices at once. Throws LmError when the memory cannot be had.
    static WeightTiles build(std::span<WeightMatrix* const> matrices, ThreadPool& pool);

    size_t bytes() const { return bytes_; }

private:
    std::byte* data_ = nullptr;
    size_t bytes_ = 0;
};

} // namespace corvane::lm
