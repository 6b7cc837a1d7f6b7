#pragma once

#include "lm/Kernels.h"
#include "lm/ThreadPool.h"

#include <vector>

namespace corvane::lm {

// The matrix products of a one-token step, which are the same from token to token. The first such step
// records them; in later ones each product hands its pool the warm-up of the product after it (the last
// one, of the next token's first) as idle work. Threads that wait (in a loop's tail, while the caller
// works alone, between tokens) then load the rows they will read first, with memory that would otherwise
// sit idle.
//
// Used by the thread that runs the model. Once recorded, the plans and their idle work never change: the
// pool's workers may still be running them after a step, so the trace must outlive the pool.
class MatmulTrace {
public:
    // `products`: how many a step is expected to have, whose room is taken now, not in the middle of a
    // step, where it would pin the freed buffers of the step below it in the heap.
    MatmulTrace(const KernelTable& kernels, size_t products);
    MatmulTrace(const MatmulTrace&) = delete;
    MatmulTrace& operator=(const MatmulTrace&) = delete;

    // A step starts: `oneToken` when it is a one-token step that computes logits, the kind traced.
    void begin(bool oneToken, int poolSize);
    // The product about to run: returns the idle work to give with it (nullptr, none). `before`, if given,
    // is idle work of the caller's own that threads run first once this product leaves them idle; it must
    // be the same at this product in every step, and live as long as the pool.
    const ThreadPool::Idle* next(const MatmulPlan& plan, const ThreadPool::Idle* before = nullptr);
    // The step has run to its end.
    void end();

private:
    enum class Mode { Off, Recording, Following };

    const KernelTable& kernels_;
    int poolSize_ = 0;
    Mode mode_ = Mode::Off;
    size_t at_ = 0; // products seen in this step
    std::vector<MatmulPlan> plans_;
    std::vector<const ThreadPool::Idle*> befores_; // befores_[i] runs ahead of idle_[i]'s warm-up
    std::vector<ThreadPool::Idle> idle_; // idle_[i] warms plans_[i + 1], the last plans_[0]; set once
};

} // namespace corvane::lm
