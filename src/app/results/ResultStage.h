#pragma once

namespace corvane {

// The stage a result body is drawn for: nothing yet, a draft streaming, the final result.
enum class ResultStage { pending, writing, ready };

} // namespace corvane
