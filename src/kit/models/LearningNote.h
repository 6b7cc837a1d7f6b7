#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace corvane {

// One note on a translation or a rephrasing. The explanation wraps the words to remember in "**".
struct LearningNote {
    QString term;
    QString explanation;
    std::optional<QString> rewrite; // for a rephrasing, what the expression became

    // Keys "term", "explanation", then "rewrite" only when present.
    QJsonObject toJson() const;
    // Needs "term" and "explanation"; "rewrite" may be missing or null.
    static std::optional<LearningNote> fromJson(const QJsonObject& json);

    bool operator==(const LearningNote&) const = default;
};

} // namespace corvane
