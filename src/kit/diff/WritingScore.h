#pragma once

#include <QStringView>

namespace corvane::WritingScore {

// 100 minus 18 points per word-level change, scaled down for texts longer than 13 words; never below 0.
int score(QStringView original, QStringView corrected);

} // namespace corvane::WritingScore
