#pragma once

#include <QList>
#include <QString>

namespace corvane::InlineEmphasis {

struct Run {
    QString text;
    bool isEmphasized = false;
    bool operator==(const Run&) const = default;
};

// Splits a text at "**" markers into plain and emphasised runs; unpaired markers leave the text plain.
QList<Run> runs(const QString& text);

} // namespace corvane::InlineEmphasis
