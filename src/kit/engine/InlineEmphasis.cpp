/*
 * Cuts a text at its markers and reads emphasis from each piece's position.
 */
#include "kit/engine/InlineEmphasis.h"

#include <QStringList>

namespace corvane::InlineEmphasis {

QList<Run> runs(const QString& text) {
    if (text.isEmpty())
        return {};
    const QStringList pieces = text.split(QStringLiteral("**"));
    // An even number of pieces means an odd number of markers, so one is unpaired.
    if (pieces.size() == 1 || pieces.size() % 2 == 0)
        return {{text, false}};
    QList<Run> out;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        if (!pieces[i].isEmpty())
            out.append({pieces[i], i % 2 == 1});
    return out;
}

} // namespace corvane::InlineEmphasis
