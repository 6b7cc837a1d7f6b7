/*
 * Finds JSON in free text by scanning for an opening delimiter, cutting out the balanced span and
 * giving it to Qt's parser, then once more with trailing commas removed. When no whole value can
 * be had, the string readers work from a key alone: stringValue needs the closing quote, while
 * openStringValue does not and leaves the rest to decodingOpenString. Nothing is kept between
 * calls, so a streaming caller passes the text received so far each time.
 */
#include "kit/engine/JSONExtractor.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <cctype>

namespace corvane::JSONExtractor {

namespace {

// An empty array passes, since all_of holds for no elements; an array with a single number in it
// does not.
bool hasShape(const QJsonDocument& doc, QChar opening) {
    if (opening == u'{')
        return doc.isObject();
    if (!doc.isArray())
        return false;
    const QJsonArray array = doc.array();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); });
}

// Qt's reader reads an unknown escape such as "\q" as the letter itself; a strict reader rejects it.
bool hasOnlyValidEscapes(QStringView json) {
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar c = json[i];
        if (c == u'"') {
            inString = !inString;
        } else if (inString && c == u'\\') {
            // Stepping over the escaped character keeps an escaped quote from ending the string.
            if (++i >= json.size())
                return false;
            const QChar e = json[i];
            if (e == u'u') {
                for (int k = 1; k <= 4; ++k)
                    if (i + k >= json.size() || !isxdigit(json[i + k].toLatin1()) || json[i + k].unicode() > 0x7f)
                        return false;
                // Stops on the last digit; the loop's own step moves past it.
                i += 4;
            } else if (!QStringView(u"\"\\/bfnrt").contains(e)) {
                return false;
            }
        }
    }
    return true;
}

std::optional<QJsonDocument> parsed(const QString& candidate, QChar opening) {
    if (!hasOnlyValidEscapes(candidate))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(candidate.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !hasShape(doc, opening))
        return std::nullopt;
    return doc;
}

// Must stay the second attempt: the pattern also matches inside string values, so running it first
// would alter replies that already parse.
QString withoutTrailingCommas(const QString& candidate) {
    static const QRegularExpression comma(QStringLiteral(",(\\s*[}\\]])"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QString repaired = candidate;
    repaired.replace(comma, QStringLiteral("\\1"));
    return repaired;
}

// The end (exclusive) of the balanced span starting at `start`, or -1 when the text ends first.
qsizetype balancedEnd(QStringView text, qsizetype start, QChar opening, QChar closing) {
    // Only the given pair is counted and quoted text is skipped, so {"a": "}"} ends after its
    // tenth character, not at the brace in the string.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == u'\\')
                escaped = true;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
        } else if (c == opening) {
            ++depth;
        } else if (c == closing) {
            if (depth == 1)
                return i + 1;
            --depth;
        }
    }
    return -1;
}

void flush(QList<char16_t>& pending, QString& out) {
    for (qsizetype i = 0; i < pending.size(); ++i) {
        const char16_t unit = pending[i];
        if (QChar::isHighSurrogate(unit) && i + 1 < pending.size() && QChar::isLowSurrogate(pending[i + 1])) {
            out.append(QChar(unit));
            out.append(QChar(pending[++i]));
        } else if (QChar::isSurrogate(unit)) {
            out.append(QChar(QChar::ReplacementCharacter));
        } else {
            out.append(QChar(unit));
        }
    }
    pending.clear();
}

std::optional<char16_t> simpleEscape(QChar letter) {
    switch (letter.unicode()) {
    case u'n': return u'\n';
    case u't': return u'\t';
    case u'r': return u'\r';
    case u'b': return u'\b';
    case u'f': return u'\f';
    default: return std::nullopt;
    }
}

} // namespace

std::optional<QJsonDocument> first(QStringView text, QChar opening, QChar closing) {
    qsizetype from = 0;
    for (;;) {
        const qsizetype start = text.indexOf(opening, from);
        if (start < 0)
            return std::nullopt;
        const qsizetype end = balancedEnd(text, start, opening, closing);
        if (end >= 0) {
            const QString candidate = text.mid(start, end - start).toString();
            if (auto doc = parsed(candidate, opening))
                return doc;
            if (auto doc = parsed(withoutTrailingCommas(candidate), opening))
                return doc;
        }
        // Moves on by one character, not past the span, so an object nested in a span that failed
        // is still found: {bad {"a": 1}} yields the inner one.
        from = start + 1;
    }
}

std::optional<QJsonObject> firstObject(QStringView text) {
    if (auto doc = first(text, u'{', u'}'))
        return doc->object();
    return std::nullopt;
}

std::optional<QJsonArray> firstObjectArray(QStringView text) {
    if (auto doc = first(text, u'[', u']'))
        return doc->array();
    return std::nullopt;
}

// Needs no well-formed object around the pair, so it can still get a value out of a reply that
// first rejects.
std::optional<QString> stringValue(const QString& key, const QString& text) {
    const QRegularExpression pattern(QStringLiteral("\"") + QRegularExpression::escape(key) +
                                     QStringLiteral("\"\\s*:\\s*(\"(?:[^\"\\\\]|\\\\.)*\")"));
    if (!pattern.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString captured = match.captured(1);
    if (!hasOnlyValidEscapes(captured))
        return std::nullopt;
    QJsonParseError error;
    // Wrapping the bare string in an array makes it a document the parser accepts, and leaves the
    // unescaping to the parser.
    const QJsonDocument doc =
        QJsonDocument::fromJson((QStringLiteral("[") + captured + QStringLiteral("]")).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray array = doc.array();
    if (array.isEmpty() || !array.first().isString())
        return std::nullopt;
    return array.first().toString();
}

// The order of the keys decides, not their place in the text. A key whose value has not begun to
// arrive is passed over for the next one.
std::optional<OpenString> openStringValue(const QStringList& keys, QStringView text) {
    for (const QString& key : keys) {
        const QString quoted = QStringLiteral("\"") + key + QStringLiteral("\"");
        const qsizetype at = text.indexOf(quoted);
        if (at < 0)
            continue;
        qsizetype i = at + quoted.size();
        auto skipSpace = [&] {
            while (i < text.size() && text[i].isSpace())
                ++i;
        };
        skipSpace();
        if (i >= text.size() || text[i] != u':')
            continue;
        ++i;
        skipSpace();
        if (i >= text.size() || text[i] != u'"')
            continue;
        return decodingOpenString(text.mid(i + 1));
    }
    return std::nullopt;
}

OpenString decodingOpenString(QStringView rest) {
    QString out;
    out.reserve(rest.size());
    QList<char16_t> pending;
    qsizetype i = 0;
    while (i < rest.size()) {
        const QChar c = rest[i];
        if (c == u'"') {
            flush(pending, out);
            return {out, true};
        }
        if (c != u'\\') {
            if (!pending.isEmpty())
                flush(pending, out);
            out.append(c);
            ++i;
            continue;
        }
        // A lone backslash at the end is left out until the character it escapes has arrived.
        if (i + 1 >= rest.size())
            break;
        const QChar next = rest[i + 1];
        if (next == u'u') {
            if (i + 6 > rest.size())
                break;
            bool ok = false;
            const uint unit = rest.mid(i + 2, 4).toUInt(&ok, 16);
            const QStringView digits = rest.mid(i + 2, 4);
            // toUInt alone would accept more than four plain digits, such as "0x1f".
            const bool allHex = std::all_of(digits.begin(), digits.end(), [](QChar d) {
                return (d >= u'0' && d <= u'9') || (d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F');
            });
            if (!ok || !allHex)
                break;
            pending.append(char16_t(unit));
            i += 6;
            continue;
        }
        flush(pending, out);
        // An escaped quote, backslash or slash stands for itself, and so does an unknown letter
        // here, unlike in stringValue.
        out.append(simpleEscape(next).value_or(next.unicode()));
        i += 2;
    }
    if (!pending.isEmpty() && QChar::isHighSurrogate(pending.last()))
        pending.removeLast();
    flush(pending, out);
    return {out, false};
}

} // namespace corvane::JSONExtractor
