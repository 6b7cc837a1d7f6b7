/*
 * Converts explained mistakes to and from JSON and bridges the distractor list with a single
 * optional one. Reading is all or nothing: one missing or mistyped field rejects the whole object,
 * so no half-filled explanation reaches the caller.
 */
#include "kit/models/Explanation.h"

#include <QJsonArray>

namespace corvane {

namespace {

// An empty array gives an empty list, but one element that is not a string rejects the array,
// since skipping it would silently lose data.
std::optional<QStringList> stringList(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        out.append(element.toString());
    }
    return out;
}

} // namespace

// No distractor gives an empty list and "" gives a list holding "", so distractor() can still tell
// the two apart.
Explanation Explanation::withDistractor(MistakeCategory category, QString title, QString detail, QString wrong,
                                        QString right, QStringList examples, std::optional<QString> distractor) {
    QStringList distractors;
    if (distractor)
        distractors.append(*distractor);
    return {category,        std::move(title),    std::move(detail), std::move(wrong),
            std::move(right), std::move(examples), distractors};
}

std::optional<QString> Explanation::distractor() const {
    if (distractors.isEmpty())
        return std::nullopt;
    return distractors.first();
}

QJsonObject Explanation::toJson() const {
    return {
        {QStringLiteral("category"), rawValue(category)},
        {QStringLiteral("title"), title},
        {QStringLiteral("detail"), detail},
        {QStringLiteral("wrong"), wrong},
        {QStringLiteral("right"), right},
        {QStringLiteral("examples"), QJsonArray::fromStringList(examples)},
        {QStringLiteral("distractors"), QJsonArray::fromStringList(distractors)},
    };
}

std::optional<Explanation> Explanation::fromJson(const QJsonObject& json) {
    // The namespace is spelled out because the member fromJson would otherwise hide the free
    // template of the same name.
    const auto category = corvane::fromJson<MistakeCategory>(json.value(QStringLiteral("category")));
    const QJsonValue title = json.value(QStringLiteral("title"));
    const QJsonValue detail = json.value(QStringLiteral("detail"));
    const QJsonValue wrong = json.value(QStringLiteral("wrong"));
    const QJsonValue right = json.value(QStringLiteral("right"));
    const auto examples = stringList(json.value(QStringLiteral("examples")));
    const auto distractors = stringList(json.value(QStringLiteral("distractors")));
    // A missing key reads as an undefined value, which is not a string, so it fails here like a
    // wrong type. Empty strings pass, and unknown keys are ignored.
    if (!category || !title.isString() || !detail.isString() || !wrong.isString() || !right.isString() ||
        !examples || !distractors)
        return std::nullopt;
    return Explanation{*category,         title.toString(), detail.toString(), wrong.toString(),
                       right.toString(), *examples,        *distractors};
}

} // namespace corvane
