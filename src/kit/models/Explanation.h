#pragma once

#include "kit/models/MistakeCategory.h"

#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace corvane {

// One explained mistake of a correction.
struct Explanation {
    MistakeCategory category = MistakeCategory::other;
    QString title;
    QString detail;    // in the user's own language; may be empty
    QString wrong;     // as it appears in the original; empty for a missing word
    QString right;     // as it appears in the correction; empty for a word to remove
    QStringList examples;
    QStringList distractors; // plausible but wrong forms, for quizzes

    // With one optional distractor: present (even empty) gives a one-element list.
    static Explanation withDistractor(MistakeCategory category, QString title, QString detail, QString wrong,
                                      QString right, QStringList examples, std::optional<QString> distractor);

    std::optional<QString> distractor() const;

    // Keys "category" (raw value), "title", "detail", "wrong", "right", "examples", "distractors".
    QJsonObject toJson() const;
    // Needs all seven keys and a known category raw value.
    static std::optional<Explanation> fromJson(const QJsonObject& json);

    bool operator==(const Explanation&) const = default;
};

} // namespace corvane
