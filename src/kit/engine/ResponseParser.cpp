/*
 * Cleans a model reply, looks for a JSON object in it and turns what it finds into result values,
 * falling back to looser readings when no object is found. The correction, translation and
 * rephrase parsers share one path: they pick the main text by a list of accepted keys, then give
 * it the outer whitespace of the user's own text. The explanation and note parsers read lists of
 * entries instead, and also accept a bare array. The draft readers take a reply that is still
 * growing and use the same key lists as the final parsers.
 */
#include "kit/engine/ResponseParser.h"

#include "kit/app/CorvaneError.h"
#include "kit/engine/JSONExtractor.h"
#include "kit/engine/ThinkBlockStripper.h"
#include "kit/text/TextRules.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace corvane::ResponseParser {

namespace {

// Keys are tried in this order and the first with a non-empty value wins, so the general "text"
// counts only when the specific names give nothing: {"text": "a", "corrected": "b"} yields "b".
const QStringList correctionKeys{QStringLiteral("corrected"), QStringLiteral("correction"),
                                 QStringLiteral("text")};
const QStringList translationKeys{QStringLiteral("translation"), QStringLiteral("translated"),
                                  QStringLiteral("text")};
const QStringList rephraseKeys{QStringLiteral("rephrased"), QStringLiteral("rephrase"),
                               QStringLiteral("rewritten"), QStringLiteral("text")};

constexpr int maxMistakeEntries = 8;
constexpr int maxExamples = 3;
constexpr int maxDistractors = 2;
constexpr int maxNotes = 3;

// The main text and the object it was read from. The object stays empty when the text came from a
// looser reading, so later lookups for a language, mistakes or notes find nothing and take their
// defaults.
struct Payload {
    QString text;
    QJsonObject object;
};

QString numberText(double value) {
    // Below 2^53 a double holds every integer exactly and the cast to qint64 fits, so 3.0 becomes
    // "3". Fractions, larger values and non-finite ones take the general format, where 2.5 stays
    // "2.5".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// A string as the model wrote it, once decoded: never with a character another application's text buffer
// rejects (a JSON escape such as "\u0000" decodes to one).
QString decoded(const QString& text) {
    // Removal comes before trimming: a space hidden behind a rejected character at either end
    // would otherwise survive.
    return text::trimmed(text::withoutRejectedCharacters(text));
}

// Reads a scalar leniently as text. A missing key, null, an array or an object gives an empty
// string, so callers test only for emptiness and need not tell absent from mistyped.
QString string(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    switch (value.type()) {
    case QJsonValue::String:
        return decoded(value.toString());
    case QJsonValue::Double:
        return numberText(value.toDouble());
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return {};
    }
}

QString firstNonEmpty(const QJsonObject& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        QString value = string(object, QLatin1String(key));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// Accepts a list or a single bare string, which becomes a list of one. Blank items and elements
// that are not strings are dropped; numbers are not converted here, unlike in string().
QStringList strings(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    QStringList out;
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            if (element.isString()) {
                QString item = decoded(element.toString());
                if (!item.isEmpty())
                    out.append(item);
            }
    } else if (value.isString()) {
        QString item = decoded(value.toString());
        if (!item.isEmpty())
            out.append(item);
    }
    return out;
}

bool isObjectArray(const QJsonValue& value) {
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    // An empty array passes, so a reply listing no mistakes is a valid answer with no entries. A
    // single element that is not an object rejects the whole list.
    return std::all_of(array.begin(), array.end(), [](const QJsonValue& v) { return v.isObject(); });
}

QString strippingCodeFence(const QString& text) {
    static const QString fence = QStringLiteral("```");
    const QString trimmedText = text::trimmed(text);
    // The length test matters because a lone "```" both starts and ends with the fence. More than
    // six characters ensures that the two fences are distinct and have something between them.
    if (!trimmedText.startsWith(fence) || !trimmedText.endsWith(fence) ||
        text::graphemeCount(trimmedText) <= 6)
        return text;
    const QString inner = trimmedText.mid(3, trimmedText.size() - 6);
    const qsizetype lineFeed = inner.indexOf(u'\n');
    if (lineFeed < 0)
        return inner;
    // The first line is dropped as a language tag only when it holds nothing but letters:
    // "json\n{...}" loses "json", while "{\n..." is kept whole because of the brace. Letters
    // outside the basic plane take two code units, hence the extra step.
    for (qsizetype i = 0; i < lineFeed; ++i) {
        const char32_t c = text::scalarAt(inner, i);
        if (!QChar::isLetter(c))
            return inner;
        if (c > 0xFFFF)
            ++i;
    }
    return inner.mid(lineFeed + 1);
}

QString cleaned(const QString& reply) {
    // Order matters: a reasoning block in front of a code fence would keep the fence from being
    // recognised, since the text must start with it.
    return text::trimmed(strippingCodeFence(ThinkBlockStripper::strip(text::withoutRejectedCharacters(reply))));
}

QString strippingQuotes(const QString& text) {
    const QList<qsizetype> bounds = text::graphemeBoundaries(text);
    // There is one more boundary than there are characters. A text of one character or none cannot
    // hold a pair, and a lone quote must not match as both opening and closing.
    if (bounds.size() - 1 <= 1)
        return text;
    const QStringView first = QStringView(text).mid(0, bounds[1]);
    const QStringView last = QStringView(text).mid(bounds[bounds.size() - 2]);
    static const std::pair<const char16_t*, const char16_t*> pairs[] = {
        {u"\"", u"\""}, {u"\u00ab", u"\u00bb"}, {u"\u201c", u"\u201d"}, {u"'", u"'"}};
    for (const auto& [open, close] : pairs)
        if (first == QStringView(open) && last == QStringView(close))
            return text::trimmed(QStringView(text).mid(bounds[1], bounds[bounds.size() - 2] - bounds[1]));
    return text;
}

// Finds the main text by trying a parsed object, then a keyed string in the raw text, then the
// whole reply as plain text. An empty result at the end of this chain is a malformed response.
Payload payload(const QString& reply, const QStringList& keys) {
    const QString text = cleaned(reply);
    if (text.isEmpty())
        throw CorvaneError::malformedResponse();
    // Once an object is found, the looser readings are off: if none of the keys holds usable text,
    // the reply fails rather than passing raw JSON off as the answer.
    if (auto object = JSONExtractor::firstObject(text)) {
        for (const QString& key : keys) {
            QString value = string(*object, key);
            if (!value.isEmpty())
                return {value, *object};
        }
        throw CorvaneError::malformedResponse();
    }
    for (const QString& key : keys) {
        if (auto value = JSONExtractor::stringValue(key, text)) {
            QString trimmedValue = decoded(*value);
            if (!trimmedValue.isEmpty())
                return {trimmedValue, {}};
        }
    }
    // No object and no keyed value were found, so a leading brace means broken JSON. It must not
    // reach the plain text branch, which would present it to the user as the result.
    if (text.startsWith(u'{'))
        throw CorvaneError::malformedResponse();
    QString plain = strippingQuotes(text);
    if (plain.isEmpty())
        throw CorvaneError::malformedResponse();
    return {plain, {}};
}

// Gives the model's text the user's leading and trailing whitespace, so the result can replace the
// original in place: with "  Salut \n" and "Bonjour" it returns "  Bonjour \n". The "**" markers
// are removed unless the user's text had some itself.
QString restoringOuterWhitespace(const QString& user, QString model) {
    static const QString marker = QStringLiteral("**");
    if (!user.contains(marker))
        model.remove(marker);
    qsizetype lead = 0;
    while (lead < user.size() && user[lead].isSpace())
        ++lead;
    // With a text of whitespace alone, the leading run is the entire text and would be put in
    // front of the model's answer.
    if (lead == user.size())
        return text::trimmed(model);
    qsizetype trail = user.size();
    while (trail > lead && user[trail - 1].isSpace())
        --trail;
    return user.left(lead) + text::trimmed(model) + user.mid(trail);
}

// Accepts a mistake only if it can be tied to the texts: "wrong" occurs in the original or "right"
// in the corrected text, ignoring case. One match is enough, and both spans are then returned as
// the model gave them. Equal spans describe no change and are refused, which also covers both
// being empty.
std::optional<std::pair<QString, QString>> validSpans(const QJsonObject& entry, const QString& original,
                                                      const QString& corrected) {
    const QString wrong = string(entry, QStringLiteral("wrong"));
    const QString right = string(entry, QStringLiteral("right"));
    if (wrong == right)
        return std::nullopt;
    // The emptiness tests are needed because every string contains the empty one, so an absent
    // span would otherwise always match.
    if ((!wrong.isEmpty() && original.contains(wrong, Qt::CaseInsensitive)) ||
        (!right.isEmpty() && corrected.contains(right, Qt::CaseInsensitive)))
        return std::pair{wrong, right};
    return std::nullopt;
}

// Builds a French title from the spans: an empty "wrong" reads as an addition, an empty "right" as
// something superfluous, and otherwise the title shows the replacement with an arrow.
QString fallbackTitle(const QString& wrong, const QString& right) {
    if (wrong.isEmpty())
        return QStringLiteral("Ajout de \u00ab ") + right + QStringLiteral(" \u00bb");
    if (right.isEmpty())
        return QStringLiteral("\u00ab ") + wrong + QStringLiteral(" \u00bb en trop");
    return QStringLiteral("\u00ab ") + wrong + QStringLiteral(" \u00bb \u2192 \u00ab ") + right +
           QStringLiteral(" \u00bb");
}

Explanation explanation(const QJsonObject& entry, const QString& wrong, const QString& right) {
    Explanation out;
    out.category = mistakeCategoryFromLenient(string(entry, QStringLiteral("category")));
    out.title = string(entry, QStringLiteral("title"));
    if (out.title.isEmpty())
        out.title = fallbackTitle(wrong, right);
    out.detail = firstNonEmpty(entry, {"why", "explanation", "detail"});
    out.wrong = wrong;
    out.right = right;
    out.examples = strings(entry, QStringLiteral("examples")).mid(0, maxExamples);
    // The single "distractor" goes ahead of the list, so it survives the cap first. Blanks,
    // duplicates and copies of either span are filtered out before the cut to two, so they take no
    // place.
    QStringList candidates{string(entry, QStringLiteral("distractor"))};
    candidates += strings(entry, QStringLiteral("distractors"));
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty() || candidate == right || candidate == wrong ||
            out.distractors.contains(candidate))
            continue;
        out.distractors.append(candidate);
    }
    out.distractors = out.distractors.mid(0, maxDistractors);
    return out;
}

QJsonValue mistakeList(const QJsonObject& object) {
    // The presence of "mistakes" decides, not its content: even a null there hides "errors".
    return object.contains(QStringLiteral("mistakes")) ? object.value(QStringLiteral("mistakes"))
                                                       : object.value(QStringLiteral("errors"));
}

QList<Explanation> explanationsIn(const QJsonObject& object, const QString& original,
                                  const QString& corrected) {
    const QJsonValue list = mistakeList(object);
    if (!isObjectArray(list))
        return {};
    QList<Explanation> out;
    const QJsonArray entries = list.toArray();
    // The cap counts entries read, not entries kept: if the first eight are all refused, a valid
    // ninth is not looked at.
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), maxMistakeEntries); ++i) {
        const QJsonObject entry = entries[i].toObject();
        if (auto spans = validSpans(entry, original, corrected))
            out.append(explanation(entry, spans->first, spans->second));
    }
    return out;
}

QList<LearningNote> notesIn(const QJsonObject& object) {
    const QJsonValue list = object.value(QStringLiteral("notes"));
    if (!isObjectArray(list))
        return {};
    QList<LearningNote> out;
    for (const QJsonValue& value : list.toArray()) {
        const QJsonObject entry = value.toObject();
        LearningNote note;
        note.term = string(entry, QStringLiteral("term"));
        note.explanation = firstNonEmpty(entry, {"explanation", "note", "why"});
        const QString rewrite = string(entry, QStringLiteral("rewrite"));
        if (!rewrite.isEmpty())
            note.rewrite = rewrite;
        // A note needs both a term and an explanation. Incomplete ones are skipped before the
        // count is checked, so they do not use up one of the three places.
        if (note.term.isEmpty() || note.explanation.isEmpty())
            continue;
        out.append(note);
        if (out.size() == maxNotes)
            break;
    }
    return out;
}

// Reads the number of a change from a JSON number or a string of digits. Whether it falls within
// the list of changes is for the caller to check.
std::optional<qint64> changeNumber(const QJsonObject& entry) {
    const QJsonValue value = entry.value(QStringLiteral("change"));
    if (value.isDouble()) {
        // Fractions are cut, so 2.7 gives 2. The magnitude test comes before the cast because
        // converting a double outside the range of qint64 is undefined.
        const double d = std::trunc(value.toDouble());
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
            return std::nullopt;
        return qint64(d);
    }
    if (value.isString()) {
        const QString t = text::trimmed(value.toString());
        qsizetype i = (t.startsWith(u'+') || t.startsWith(u'-')) ? 1 : 0;
        if (i >= t.size())
            return std::nullopt;
        // Only ASCII digits may follow the optional sign: "+2" gives 2, "2nd" gives nothing. A
        // digit string too long for qint64 fails in the conversion below and also gives nothing.
        for (qsizetype k = i; k < t.size(); ++k)
            if (t[k] < u'0' || t[k] > u'9')
                return std::nullopt;
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

std::optional<QString> draft(const QString& partial, const QStringList& keys, const QString& original) {
    qsizetype trail = partial.size();
    while (trail > 0 && partial[trail - 1].isSpace())
        --trail;
    // The trailing whitespace is added after stripping because, in a value still open, it is what
    // shows that the last word is complete.
    const QString text = ThinkBlockStripper::strip(partial) + partial.mid(trail);
    auto value = JSONExtractor::openStringValue(keys, text);
    if (!value)
        return std::nullopt;
    QString shown = text::withoutRejectedCharacters(value->text);
    if (!value->isClosed) {
        // Cuts at the last whitespace, as the word after it may still be growing: "Bonjour le mon"
        // is shown as "Bonjour le". Without any whitespace there is no complete word yet, and so
        // no draft.
        qsizetype cut = shown.size() - 1;
        while (cut >= 0 && !shown[cut].isSpace())
            --cut;
        if (cut < 0)
            return std::nullopt;
        shown.truncate(cut);
    }
    if (!original.contains(QStringLiteral("**")))
        shown.remove(QStringLiteral("**"));
    shown = text::trimmed(shown);
    if (shown.isEmpty())
        return std::nullopt;
    return shown;
}

} // namespace

bool isCutShort(const QString& result, const QString& original) {
    const qsizetype originalCount = text::graphemeCount(text::trimmed(original));
    const qsizetype resultCount = text::graphemeCount(text::trimmed(result));
    // Halving as a double keeps odd lengths exact: of 41 characters, 20 are too few because 20.5
    // is greater, while of 40 characters 20 still pass.
    return originalCount >= 40 && double(originalCount) / 2.0 > double(resultCount);
}

CorrectionResult correction(const QString& reply, const QString& original, Language fallbackLanguage) {
    const Payload p = payload(reply, correctionKeys);
    const QString corrected = restoringOuterWhitespace(original, p.text);
    if (isCutShort(corrected, original))
        throw CorvaneError::malformedResponse();
    Language language = fallbackLanguage;
    // The model's own naming of the language wins when it is a recognised string; anything else
    // leaves the caller's fallback in place.
    const QJsonValue named = p.object.value(QStringLiteral("language"));
    if (named.isString())
        language = languageFromLenient(named.toString()).value_or(fallbackLanguage);
    QList<Explanation> explained;
    // Without a visible change there is nothing to explain, so mistakes listed for an unchanged
    // text are ignored.
    if (text::trimmed(original) != text::trimmed(corrected))
        explained = explanationsIn(p.object, original, corrected);
    return CorrectionResult(original, corrected, language, explained);
}

TranslationResult translation(const QString& reply, const QString& source, Language sourceLanguage,
                              Language targetLanguage, Tone tone) {
    const Payload p = payload(reply, translationKeys);
    // Notes are optional here: a missing or unusable list gives none and does not fail the
    // translation.
    return {source,           restoringOuterWhitespace(source, p.text), sourceLanguage, targetLanguage, tone,
            notesIn(p.object)};
}

RephraseResult rephrase(const QString& reply, const QString& original, Language language,
                        RephraseStyle style) {
    const Payload p = payload(reply, rephraseKeys);
    return {original, restoringOuterWhitespace(original, p.text), language, style, notesIn(p.object)};
}

QList<Explanation> explanations(const QString& reply, const QString& original, const QString& corrected,
                                const QList<ChangeHunk>& hunks) {
    const QString text = cleaned(reply);
    QJsonArray entries;
    const auto object = JSONExtractor::firstObject(text);
    // An object without a usable mistake list does not end the search; a bare array is tried next,
    // and only then does the reply fail.
    if (object && isObjectArray(mistakeList(*object))) {
        entries = mistakeList(*object).toArray();
    } else if (auto array = JSONExtractor::firstObjectArray(text)) {
        entries = *array;
    } else {
        throw CorvaneError::malformedResponse();
    }

    QList<Explanation> out;
    for (qsizetype i = 0; i < std::min<qsizetype>(entries.size(), maxMistakeEntries); ++i) {
        const QJsonObject entry = entries[i].toObject();
        // An entry with no title and no explanatory text is skipped, but it still counts as a
        // position for the fallback below.
        if (firstNonEmpty(entry, {"title", "why", "explanation", "detail"}).isEmpty())
            continue;
        const ChangeHunk* hunk = nullptr;
        // The model's number counts from 1, so 3 selects hunks[2]. When it is missing or out of
        // range, the entry's own position is used: with four changes, number 9 on the first entry
        // selects hunks[0].
        const auto number = changeNumber(entry);
        if (!hunks.isEmpty() && number && *number >= 1 && *number <= hunks.size())
            hunk = &hunks[*number - 1];
        else if (i < hunks.size())
            hunk = &hunks[i];
        // Spans confirmed by the texts win over the change, which only supplies them when the
        // model's do not fit. An entry with neither is dropped.
        if (auto spans = validSpans(entry, original, corrected))
            out.append(explanation(entry, spans->first, spans->second));
        else if (hunk)
            out.append(explanation(entry, hunk->wrong, hunk->right));
    }
    return out;
}

QList<LearningNote> notes(const QString& reply) {
    const QString text = cleaned(reply);
    // The key alone settles it: if "notes" is present but is not a list of objects, the result is
    // empty, not a failure.
    if (auto object = JSONExtractor::firstObject(text); object && object->contains(QStringLiteral("notes")))
        return notesIn(*object);
    // A bare array is wrapped under the expected key so that it goes through the same checks and
    // cap as a normal reply.
    if (auto array = JSONExtractor::firstObjectArray(text)) {
        QJsonObject wrapper;
        wrapper.insert(QStringLiteral("notes"), *array);
        return notesIn(wrapper);
    }
    throw CorvaneError::malformedResponse();
}

std::optional<QString> correctionDraft(const QString& partial, const QString& original) {
    return draft(partial, correctionKeys, original);
}

std::optional<QString> translationDraft(const QString& partial, const QString& source) {
    return draft(partial, translationKeys, source);
}

std::optional<QString> rephraseDraft(const QString& partial, const QString& original) {
    return draft(partial, rephraseKeys, original);
}

} // namespace corvane::ResponseParser
