#pragma once

#include "kit/models/RawEnum.h"

#include <QList>
#include <QString>

namespace corvane {

enum class BadgeFamily { streak, corrections, flawless, translations, rephrases, reviews, level, challenge, languages };

template <> struct RawEnumCases<BadgeFamily> {
    static constexpr std::array<RawEnumCase<BadgeFamily>, 9> cases{{
        {BadgeFamily::streak, u"streak"},
        {BadgeFamily::corrections, u"corrections"},
        {BadgeFamily::flawless, u"flawless"},
        {BadgeFamily::translations, u"translations"},
        {BadgeFamily::rephrases, u"rephrases"},
        {BadgeFamily::reviews, u"reviews"},
        {BadgeFamily::level, u"level"},
        {BadgeFamily::challenge, u"challenge"},
        {BadgeFamily::languages, u"languages"},
    }};
};

// A fixed milestone; never stored, recomputed from the learning record.
struct Badge {
    QString id; // family raw value, "-", target
    QString title;
    BadgeFamily family = BadgeFamily::streak;
    qint64 target = 0;

    bool operator==(const Badge&) const = default;
};

namespace BadgeCatalog {
// The 24 badges in display order; built once, shared for the life of the process.
const QList<Badge>& all();
} // namespace BadgeCatalog

} // namespace corvane
