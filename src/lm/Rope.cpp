/*
 * Applies rotary position embedding to a run of attention heads. The constructor fixes one
 * frequency per rotating pair; each position then yields a table of cosines followed by sines,
 * which rotates every head in place. Callers can build the table once with angles and reuse it
 * through rotate.
 */
#include "lm/Rope.h"

#include <cmath>

namespace corvane::lm {

Rope::Rope(int headDim, const RopeParameters& params) : headDim_(headDim) {
    // The exponent's denominator is the whole head size even when only a fraction of pairs rotates.
    const int pairs = int(std::floor(params.partialRotaryFactor * headDim / 2.0 + 1e-9));
    // With head size 4, theta 10000 and both factors 1, the frequencies are 1 and 0.01.
    for (int i = 0; i < pairs; ++i)
        invFreq_.push_back(std::pow(params.theta, -2.0 * i / headDim) / params.factor);
}

void Rope::apply(float* x, int heads, int64_t position) const {
    // One scratch table per thread avoids repeated allocation and sharing.
    thread_local std::vector<float> table;
    table.resize(2 * invFreq_.size());
    angles(position, table.data());
    rotate(x, heads, table.data());
}

void Rope::angles(int64_t position, float* out) const {
    const size_t pairs = invFreq_.size();
    for (size_t i = 0; i < pairs; ++i) {
        double a = double(position) * invFreq_[i]; // double: positions reach 1e5
        out[i] = float(std::cos(a));
        out[pairs + i] = float(std::sin(a));
    }
}

void Rope::rotate(float* x, int heads, const float* angles) const {
    const int half = headDim_ / 2;
    const size_t pairs = invFreq_.size();
    const float *cosv = angles, *sinv = angles + pairs;
    for (int h = 0; h < heads; ++h) {
        float* v = x + size_t(h) * headDim_;
        // Element i pairs with i + half, not its neighbour; pairs beyond the table stay unrotated.
        for (size_t i = 0; i < pairs; ++i) {
            float a = v[i], b = v[i + half];
            v[i] = a * cosv[i] - b * sinv[i];
            v[i + half] = b * cosv[i] + a * sinv[i];
        }
    }
}

} // namespace corvane::lm
