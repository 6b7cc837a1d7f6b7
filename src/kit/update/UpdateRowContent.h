#pragma once

#include <QString>
#include <optional>

namespace corvane {

// The texts of the update row of the settings window.
struct UpdateRowContent {
    QString title;
    std::optional<QString> hint;
    QString actionTitle;

    static UpdateRowContent make(const QString& installedVersion,
                                 const std::optional<QString>& pendingVersion);

    bool operator==(const UpdateRowContent&) const = default;
};

} // namespace corvane
