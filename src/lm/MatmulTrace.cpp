/*
 * A step calls begin, then next once per product in running order, then end. Products are matched
 * by position in the step, and next then compares plan and `before` to catch a step that differs.
 * A recording counts only once end has turned it into idle_; from then on begin chooses to follow.
 */
#include "lm/MatmulTrace.h"

namespace corvane::lm {

MatmulTrace::MatmulTrace(const KernelTable& kernels, size_t products) : kernels_(kernels) {
    plans_.reserve(products);
    befores_.reserve(products);
    idle_.reserve(products);
}

void MatmulTrace::begin(bool oneToken, int poolSize) {
    at_ = 0;
    // The idle_ closures read poolSize_ when they run, so a step with another size goes untraced
    // instead of changing it.
    if (!oneToken || (!idle_.empty() && poolSize != poolSize_)) {
        mode_ = Mode::Off;
        return;
    }
    poolSize_ = poolSize;
    mode_ = idle_.empty() ? Mode::Recording : Mode::Following;
    if (mode_ == Mode::Recording) { // a recording cut short by an error
        plans_.clear();
        befores_.clear();
    }
}

const ThreadPool::Idle* MatmulTrace::next(const MatmulPlan& plan, const ThreadPool::Idle* before) {
    const size_t i = at_++;
    switch (mode_) {
    case Mode::Off:
        return nullptr;
    case Mode::Recording:
        plans_.push_back(plan);
        befores_.push_back(before);
        return nullptr;
    case Mode::Following:
        if (i < plans_.size() && plans_[i] == plan && befores_[i] == before)
            return &idle_[i];
        mode_ = Mode::Off; // this step went another way: warm nothing rather than the wrong rows
        return nullptr;
    }
    return nullptr;
}

void MatmulTrace::end() {
    if (mode_ == Mode::Recording && !plans_.empty()) {
        // With three plans, idle_[0] warms plans_[1], idle_[1] plans_[2] and idle_[2] plans_[0].
        // The pointers stay valid because plans_ is not touched once idle_ is filled.
        for (size_t i = 0; i < plans_.size(); ++i)
            idle_.emplace_back([this, before = befores_[i], p = &plans_[(i + 1) % plans_.size()]](
                                   int slot, const ThreadPool::Stop& stop) {
                if (before) {
                    (*before)(slot, stop);
                    if (stop())
                        return;
                }
                warmMatmul(kernels_, *p, poolSize_, slot, stop);
            });
    }
    mode_ = Mode::Off;
}

} // namespace corvane::lm
