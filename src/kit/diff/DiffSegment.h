#pragma once

#include "kit/models/RawEnum.h"

#include <QString>

namespace corvane {

// One piece of a word-level difference as shown to the user.
struct DiffSegment {
    enum class Kind { equal, deletion, insertion };

    Kind kind = Kind::equal;
    QString text;

    bool operator==(const DiffSegment&) const = default;
};

template <> struct RawEnumCases<DiffSegment::Kind> {
    static constexpr std::array<RawEnumCase<DiffSegment::Kind>, 3> cases{{
        {DiffSegment::Kind::equal, u"equal"},
        {DiffSegment::Kind::deletion, u"deletion"},
        {DiffSegment::Kind::insertion, u"insertion"},
    }};
};

} // namespace corvane
