/*
 * Turns starting at login on and off by writing or removing one desktop entry in the autostart
 * folder. The file itself is the only state: isEnabled() parses it each time, and apply() compares
 * that answer with the wanted one before touching the disk. Both build the command with quoted(),
 * so what apply() writes is what isEnabled() recognises.
 */
#include "platform/LoginItem.h"

#include "kit/app/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>

namespace corvane {

namespace {

// Desktop-entry quoting of one Exec argument.
QString quoted(QString argument) {
    // Backslashes must be doubled first, or the ones added by the later steps would be doubled
    // too. A percent sign starts a field code in Exec, so /opt/50%/app is written as /opt/50%%/app
    // inside the quotes.
    argument.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('`'), QLatin1String("\\`"))
        .replace(QLatin1Char('$'), QLatin1String("\\$"))
        .replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + argument + QLatin1Char('"');
}

} // namespace

LoginItem::LoginItem(QString autostartFolder, QString executable)
    : m_folder(std::move(autostartFolder)), m_executable(std::move(executable)) {}

LoginItem LoginItem::live() {
    const auto environment = QProcessEnvironment::systemEnvironment();
    // Inside an AppImage the application's own path lies in a mount that disappears on exit, so
    // the entry has to run the image file itself.
    const QString appImage = environment.value(QStringLiteral("APPIMAGE"));
    return LoginItem(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/autostart"),
                     appImage.isEmpty() ? QCoreApplication::applicationFilePath() : appImage);
}

QString LoginItem::filePath() const {
    return m_folder + QStringLiteral("/corvane.desktop");
}

// Only keys in the [Desktop Entry] group count, and the last of a repeated key wins. A file that
// cannot be opened means off.
bool LoginItem::isEnabled() const {
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool runsUs = false;
    bool hidden = false;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Hidden=")))
            hidden = line.mid(7).trimmed() == QLatin1String("true");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            runsUs = line.mid(5).trimmed() == quoted(m_executable);
    }
    return runsUs && !hidden;
}

void LoginItem::apply(bool wanted) const {
    // An entry that is hidden or runs another path counts as off: apply(true) overwrites it, while
    // apply(false) leaves it in place.
    if (wanted == isEnabled())
        return;
    if (!wanted) {
        if (!QFile::remove(filePath()))
            qCCritical(lcApp, "Login item not updated: cannot remove %s", qUtf8Printable(filePath()));
        return;
    }
    // QSaveFile replaces the target only in commit(), so a failed write keeps the earlier entry.
    // The folder must exist before open().
    QSaveFile file(filePath());
    if (!QDir().mkpath(m_folder) || !file.open(QIODevice::WriteOnly)) {
        qCCritical(lcApp, "Login item not updated: %s", qUtf8Printable(file.errorString()));
        return;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Corvane\n"
                                         "Exec=%1\n"
                                         "Icon=org.corvane.Corvane\n"
                                         "NoDisplay=true\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(quoted(m_executable));
    file.write(entry.toUtf8());
    // commit() also fails after an earlier write error, which is why the result of write() is not
    // checked.
    if (!file.commit())
        qCCritical(lcApp, "Login item not updated: %s", qUtf8Printable(file.errorString()));
}

} // namespace corvane
