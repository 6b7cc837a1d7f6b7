/*
 * Words the update row in one of two forms, with or without a pending version.
 */
#include "kit/update/UpdateRowContent.h"

namespace corvane {

UpdateRowContent UpdateRowContent::make(const QString& installedVersion,
                                        const std::optional<QString>& pendingVersion) {
    // Only the optional is tested, so an empty string still counts as pending. The installed
    // version moves from title to hint when one is.
    if (!pendingVersion)
        return {QStringLiteral("Version ") + installedVersion, std::nullopt,
                QStringLiteral("Rechercher maintenant")};
    return {QStringLiteral("Version ") + *pendingVersion + QStringLiteral(" disponible"),
            QStringLiteral("Tu utilises la version ") + installedVersion + QLatin1Char('.'),
            QStringLiteral("Installer\u2026")};
}

} // namespace corvane
