/*
 * Rearranges eligible 4-bit weight matrices from row order into interleaved records inside one
 * anonymous memory mapping. The build step first picks matrices and gives each a page-aligned
 * offset, then maps the total, fills it in parallel slices, and finally makes it read-only. The
 * resulting object owns the mapping, while the matrices hold plain pointers into it, so it has to
 * outlive their use of those pointers.
 */
#include "lm/WeightTiles.h"

#include "lm/LmError.h"
#include "lm/MappedFile.h"
#include "lm/ThreadPool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace corvane::lm {

// The tests match the record arithmetic: 64 columns at 4 bits are 32 code bytes, and requiring
// cols / 2 bytes per row excludes padding between rows.
bool canTile(const WeightMatrix& w) {
    return w.quantized && w.bits == 4 && w.groupSize == 64 && w.scaleType == DType::BF16 && w.cols % 64 == 0 &&
           w.rows % WeightTileLayout::kRows == 0 && w.rows > 0 && w.rowBytes == size_t(w.cols) / 2;
}

// A 32 x 128 matrix has 2 tiles of 2 blocks, so 4 * 576 = 2304 bytes.
size_t tiledBytes(const WeightMatrix& w) {
    return size_t(w.rows / WeightTileLayout::kRows) * size_t(w.cols / 64) * WeightTileLayout::kRecordBytes;
}

// Calls with disjoint tile ranges write disjoint bytes, so slices can run in parallel. For row 17
// of block 0, t = 1 and i = 1; its code bytes 8 to 11 (k = 2) land at record offset 64 * 2 + 4 =
// 132.
void writeTiles(const WeightMatrix& w, std::byte* out, int t0, int t1) {
    constexpr int R = WeightTileLayout::kRows;
    const int blocks = w.cols / 64;
    for (int t = t0; t < t1; ++t) {
        std::byte* tile = out + size_t(t) * blocks * WeightTileLayout::kRecordBytes;
        for (int i = 0; i < R; ++i) {
            const size_t row = size_t(t) * R + size_t(i);
            const std::byte* codes = w.codes + row * w.rowBytes;
            // One 2-byte value per row and block, hence the stride of 2 * blocks bytes.
            const std::byte* scales = w.scales + 2 * row * size_t(blocks);
            const std::byte* biases = w.biases + 2 * row * size_t(blocks);
            for (int b = 0; b < blocks; ++b) {
                std::byte* rec = tile + size_t(b) * WeightTileLayout::kRecordBytes;
                for (int k = 0; k < 8; ++k)
                    std::memcpy(rec + 64 * k + 4 * i, codes + 32 * b + 4 * k, 4);
                std::memcpy(rec + WeightTileLayout::kScaleOffset + 2 * i, scales + 2 * b, 2);
                std::memcpy(rec + WeightTileLayout::kBiasOffset + 2 * i, biases + 2 * b, 2);
            }
        }
    }
}

WeightTiles::~WeightTiles() {
    // A default-built or moved-from object holds null and unmaps nothing.
    if (data_)
        ::munmap(data_, bytes_);
}

WeightTiles::WeightTiles(WeightTiles&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

WeightTiles& WeightTiles::operator=(WeightTiles&& other) noexcept {
    if (this != &other) {
        // The old mapping goes first, since its address is overwritten next.
        if (data_)
            ::munmap(data_, bytes_);
        data_ = std::exchange(other.data_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

WeightTiles WeightTiles::build(std::span<WeightMatrix* const> matrices, ThreadPool& pool) {
    constexpr size_t kAlign = 4096; // each copy starts on a page, so records stay on cache lines
    std::vector<std::pair<WeightMatrix*, size_t>> parts; // matrix, offset of its copy
    size_t total = 0;
    for (WeightMatrix* w : matrices)
        if (w && !w->tiles && canTile(*w)) {
            // The offset is the running total before this matrix is added, and each size is
            // rounded up to 4096.
            parts.emplace_back(w, total);
            total += (tiledBytes(*w) + kAlign - 1) / kAlign * kAlign;
        }
    WeightTiles tiles;
    // mmap rejects a zero length, so having nothing to tile returns an empty object.
    if (total == 0)
        return tiles;
    void* p = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw LmError("cannot reserve " + std::to_string(total) + " bytes for the weights: " +
                      std::strerror(errno));
    tiles.data_ = static_cast<std::byte*>(p);
    tiles.bytes_ = total;

    // Slices of 64 tiles (1024 rows): after writing one, a task hands back the pages it has read.
    constexpr int kSliceTiles = 64;
    for (auto [w, offset] : parts) {
        std::byte* out = tiles.data_ + offset;
        const int count = w->rows / WeightTileLayout::kRows, slices = (count + kSliceTiles - 1) / kSliceTiles;
        const size_t paramRow = 2 * size_t(w->groups());
        pool.parallelFor(slices, [&](int s) {
            const int t0 = s * kSliceTiles, t1 = std::min(count, t0 + kSliceTiles);
            writeTiles(*w, out, t0, t1);
            const size_t r0 = size_t(t0) * WeightTileLayout::kRows, rows = size_t(t1 - t0) * WeightTileLayout::kRows;
            releasePages(w->codes + r0 * w->rowBytes, rows * w->rowBytes);
            releasePages(w->scales + r0 * paramRow, rows * paramRow);
            releasePages(w->biases + r0 * paramRow, rows * paramRow);
        });
        // The pages that straddle two slices.
        releasePages(w->codes, size_t(w->rows) * w->rowBytes);
        releasePages(w->scales, size_t(w->rows) * paramRow);
        releasePages(w->biases, size_t(w->rows) * paramRow);
        // Set after the slices are written, so the pointer never precedes its data.
        w->tiles = out;
    }
    ::mprotect(tiles.data_, total, PROT_READ);
    // Moving the object keeps the mapping's address, so the pointers stored in the matrices stay
    // valid.
    return tiles;
}

} // namespace corvane::lm
