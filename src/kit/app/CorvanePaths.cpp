/*
 * Works out the data folder from the environment it is given, with the CORVANE_HOME override first
 * and the XDG rules next.
 */
#include "kit/app/CorvanePaths.h"

#include <QDir>
#include <QStandardPaths>

namespace corvane {

QString dataHome(const QProcessEnvironment& environment) {
    const QString xdg = environment.value(QStringLiteral("XDG_DATA_HOME"));
    // A relative XDG_DATA_HOME is ignored, as the XDG specification asks.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    QString home = environment.value(QStringLiteral("HOME"));
    if (home.isEmpty())
        home = QDir::homePath();
    return home + QStringLiteral("/.local/share");
}

CorvanePaths CorvanePaths::live(const QProcessEnvironment& environment) {
    const QString override = environment.value(QString::fromLatin1(homeEnvironmentKey));
    // One trailing slash is dropped because the other paths append "/..." to the root: "/data/c/"
    // becomes "/data/c", while "/" stays whole.
    if (!override.isEmpty())
        return CorvanePaths{override.endsWith(QLatin1Char('/')) && override.size() > 1 ? override.chopped(1) : override};
    return CorvanePaths{dataHome(environment) + QStringLiteral("/Corvane")};
}

} // namespace corvane
