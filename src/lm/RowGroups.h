#pragma once

#include "lm/Quant.h"
#include "lm/ThreadPool.h"

#include <cstddef>
#include <vector>

namespace corvane::lm {

// Owns the row-group copies of a model's 4-bit matrices (WeightMatrix::groupCodes), in anonymous memory
// on large pages where the system grants them. The x86 kernels read a matrix's weights in 8-row groups:
// with its vector lanes as rows, a product needs no horizontal sums, whatever the number of tokens.
// Filled at load by the thread that loads the model; read-only and shared by all threads after.
class RowGroups {
public:
    RowGroups() = default;
    RowGroups(const RowGroups&) = delete;
    RowGroups& operator=(const RowGroups&) = delete;
    ~RowGroups();

    // Whether `w` can be laid out in row groups: 4-bit, group 64, bf16 scales, rows a multiple of 8.
    static bool fits(const WeightMatrix& w);
    // Copies `w` into row groups on the pool and points its group fields at the copy.
    void add(WeightMatrix& w, ThreadPool& pool);
    size_t byteSize() const { return bytes_; }

private:
    struct Block {
        void* data;
        size_t size;
    };
    std::vector<Block> blocks_;
    size_t bytes_ = 0;
};

} // namespace corvane::lm
