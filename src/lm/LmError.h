#pragma once

#include <stdexcept>
#include <string>

namespace corvane::lm {

// The one error type of the runtime: a bad model folder, a malformed file, a tokenizer or template we
// cannot honour. The engine above turns it into its own error with what() as the reason.
class LmError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace corvane::lm
