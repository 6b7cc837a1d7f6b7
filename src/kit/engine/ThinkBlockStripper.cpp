#include "kit/engine/ThinkBlockStripper.h"

#include "kit/text/TextRules.h"

namespace corvane::ThinkBlockStripper {

QString strip(QStringView reply) {
    static const QString open = QStringLiteral("<think>");
    static const QString close = QStringLiteral("</think>");
    QString text = text::trimmed(reply);
    while (text.startsWith(open)) {
        const qsizetype end = text.indexOf(close);
        if (end < 0)
            break;
        text = text::trimmed(QStringView(text).mid(end + close.size()));
    }
    const qsizetype end = text.indexOf(close);
    if (end >= 0) {
        const qsizetype brace = text.indexOf(u'{');
        if (brace < 0 || end < brace)
            text = text.mid(end + close.size());
    }
    if (text.startsWith(open))
        return {};
    return text::trimmed(text);
}

} // namespace corvane::ThinkBlockStripper
