#pragma once

#include "kit/models/AssistResult.h"

namespace corvane::XPRules {

// A correction earns 5 plus 5 per change (at most four counted), a translation 5, a rephrasing 10; all
// doubled after a won challenge.
qint64 xp(const AssistResult& result, bool challengeSucceeded);
// 5 for a right review answer, 0 for a wrong one.
qint64 review(bool isCorrect);

} // namespace corvane::XPRules
