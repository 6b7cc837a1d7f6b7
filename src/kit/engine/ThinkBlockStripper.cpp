#include "kit/engine/ThinkBlockStripper.h"

#include "kit/text/TextRules.h"

namespace corvane::ThinkBlockStripper {

// Works on views and copies once: it runs on every partial of a streamed reply.
QString strip(QStringView reply) {
    static const QString open = QStringLiteral("<think>");
    static const QString close = QStringLiteral("</think>");
    QStringView rest = text::trimmedView(reply);
    while (rest.startsWith(open)) {
        const qsizetype end = rest.indexOf(close);
        if (end < 0)
            break;
        rest = text::trimmedView(rest.mid(end + close.size()));
    }
    const qsizetype end = rest.indexOf(close);
    if (end >= 0) {
        const qsizetype brace = rest.indexOf(u'{');
        if (brace < 0 || end < brace)
            rest = rest.mid(end + close.size());
    }
    if (rest.startsWith(open))
        return {};
    return text::trimmedView(rest).toString();
}

} // namespace corvane::ThinkBlockStripper
