#include "kit/engine/ThinkBlockStripper.h"

namespace corvane::ThinkBlockStripper {

namespace {

QStringView trimmedView(QStringView text) {
    qsizetype start = 0, end = text.size();
    while (start < end && text[start].isSpace())
        ++start;
    while (end > start && text[end - 1].isSpace())
        --end;
    return text.mid(start, end - start);
}

} // namespace

// Works on views and copies once: it runs on every partial of a streamed reply.
QString strip(QStringView reply) {
    static const QString open = QStringLiteral("<think>");
    static const QString close = QStringLiteral("</think>");
    QStringView text = trimmedView(reply);
    while (text.startsWith(open)) {
        const qsizetype end = text.indexOf(close);
        if (end < 0)
            break;
        text = trimmedView(text.mid(end + close.size()));
    }
    const qsizetype end = text.indexOf(close);
    if (end >= 0) {
        const qsizetype brace = text.indexOf(u'{');
        if (brace < 0 || end < brace)
            text = text.mid(end + close.size());
    }
    if (text.startsWith(open))
        return {};
    return trimmedView(text).toString();
}

} // namespace corvane::ThinkBlockStripper
