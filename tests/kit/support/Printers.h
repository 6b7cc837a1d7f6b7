#pragma once

#include "kit/diff/DiffSegment.h"

#include <QString>

#include <ostream>

// Readable failure messages for Qt and Corvane values.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace corvane {
inline void PrintTo(const DiffSegment& segment, std::ostream* os) {
    *os << rawValue(segment.kind).toStdString() << "(\"" << segment.text.toStdString() << "\")";
}
} // namespace corvane
