#pragma once

#include "kit/models/Language.h"
#include "kit/models/MistakeCategory.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUuid>

namespace corvane {

// One explained mistake of a recorded correction, copied from its explanation (without the examples and
// distractors). Fixed for its life; deleted when old history is redacted.
struct MistakeRecord {
    QUuid id;
    QUuid completionID;
    QDateTime date;
    Language language = Language::english;
    MistakeCategory category = MistakeCategory::other;
    QString wrong;
    QString right;
    QString title;
    QString detail;

    bool operator==(const MistakeRecord&) const = default;

    QJsonObject toJson() const;
    static std::optional<MistakeRecord> fromJson(const QJsonObject& object);
};

} // namespace corvane
