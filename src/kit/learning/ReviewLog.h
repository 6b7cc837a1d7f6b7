#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QUuid>

namespace corvane {

// One answer given to a review card. Never changed nor deleted, not even by redaction.
struct ReviewLog {
    QUuid id;
    QUuid cardID;
    QDateTime date;
    bool isCorrect = false;
    qint64 xp = 0;

    bool operator==(const ReviewLog&) const = default;

    QJsonObject toJson() const;
    static std::optional<ReviewLog> fromJson(const QJsonObject& object);
};

} // namespace corvane
