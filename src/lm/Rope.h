#pragma once

#include "lm/ModelConfig.h"

#include <vector>

namespace corvane::lm {

// Rotary position embedding in the rotate-half pairing: element i turns with element i + D/2.
// Pairs past the rotated fraction have frequency 0 and pass through unchanged. Immutable after creation.
class Rope {
public:
    Rope() = default;
    Rope(int headDim, const RopeParameters& params);

    int headDim() const { return headDim_; }
    int rotatedPairs() const { return int(invFreq_.size()); }
    double frequency(int pair) const { return pair < rotatedPairs() ? invFreq_[pair] : 0.0; }

    // Rotates `heads` consecutive vectors of headDim floats, all at `position`.
    void apply(float* x, int heads, int64_t position) const;
    // The same in two steps, so that a position's angles serve every layer: `angles` writes the cosines
    // then the sines of the rotated pairs (2 * rotatedPairs() floats), `rotate` applies them.
    void angles(int64_t position, float* out) const;
    void rotate(float* x, int heads, const float* angles) const;

private:
    int headDim_ = 0;
    std::vector<double> invFreq_; // rotated pairs only
};

} // namespace corvane::lm
