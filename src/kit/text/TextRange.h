#pragma once

#include <QtGlobal>

namespace corvane {

// A stretch of text in UTF-16 code units, the unit QString indexes natively and the unit in which other
// applications are addressed. A caret is a range of length 0.
struct TextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

} // namespace corvane
