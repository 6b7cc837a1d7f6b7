/*
 * Finds the installed applications a user can pick, by reading desktop entry files directly.
 * scan() walks the folders in precedence order, gives each file to parse(), then drops duplicates
 * and sorts what remains. parse() reads one entry without touching the disk, so the TryExec check
 * is left to scan(). The two must agree on the file id, because parse() falls back on it for the
 * window class.
 */
#include "shell/DesktopApplications.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>

namespace corvane::DesktopApplications {

namespace {

// A desktop entry is a few kilobytes; anything much larger is not one.
constexpr qint64 maximumFileSize = 256 * 1024;

// The escapes of a string value: \s \n \t \r \\.
QString unescaped(QStringView value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash in last position has nothing to escape and is kept as it is; this test also
        // keeps the ++i below inside the value.
        if (value[i] != u'\\' || i + 1 == value.size()) {
            out.append(value[i]);
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            out.append(u' ');
            break;
        case 'n':
            out.append(u'\n');
            break;
        case 't':
            out.append(u'\t');
            break;
        case 'r':
            out.append(u'\r');
            break;
        case '\\':
            out.append(u'\\');
            break;
        default:
            // An unknown escape keeps both characters: "\;" stays "\;".
            out.append(u'\\').append(value[i]);
        }
    }
    return out;
}

bool isTrue(const QString& value) {
    return value == u"true";
}

bool programExists(const QString& program) {
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable();
    }
    // A bare name is searched for in the directories of PATH.
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace

std::optional<Entry> parse(QByteArrayView contents, const QString& desktopFileId,
                           const QStringList& languages) {
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(contents);
    if (decode.hasError())
        return std::nullopt;

    // Keys of the [Desktop Entry] group only; the first occurrence of a key counts.
    QHash<QString, QString> keys;
    bool seenGroup = false;
    bool inGroup = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == u"[Desktop Entry]";
            // seenGroup stays true once the group was met, while inGroup turns false at the next
            // other header. Keys of later groups, such as actions with a Name of their own, are
            // therefore not mixed in.
            seenGroup = seenGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // Skips a line without "=" (-1) and one with an empty key (0). The first "=" separates, so
        // "Exec=run --a=b" has the value "run --a=b".
        if (equals <= 0)
            continue;
        const QString key = line.first(equals).trimmed().toString();
        if (!keys.contains(key))
            keys.insert(key, unescaped(line.sliced(equals + 1).trimmed()));
    }
    if (!seenGroup || keys.value(QStringLiteral("Type")) != u"Application")
        return std::nullopt;
    if (isTrue(keys.value(QStringLiteral("NoDisplay"))) || isTrue(keys.value(QStringLiteral("Hidden"))) ||
        isTrue(keys.value(QStringLiteral("Terminal"))))
        return std::nullopt;

    QString name;
    for (const QString& language : languages) {
        // For "fr_FR" this looks up "Name[fr_FR]". A missing or blank translation moves on to the
        // next language.
        name = keys.value(QStringLiteral("Name[%1]").arg(language)).trimmed();
        if (!name.isEmpty())
            break;
    }
    if (name.isEmpty())
        name = keys.value(QStringLiteral("Name")).trimmed();
    if (name.isEmpty())
        return std::nullopt;

    QString windowClass = keys.value(QStringLiteral("StartupWMClass")).trimmed();
    if (windowClass.isEmpty()) {
        windowClass = desktopFileId;
        // The 8 is the length of ".desktop": "org.example.Editor.desktop" gives
        // "org.example.Editor". A file named just ".desktop" leaves nothing, and the entry is
        // refused below.
        if (windowClass.endsWith(QStringLiteral(".desktop")))
            windowClass.chop(8);
    }
    if (windowClass.isEmpty())
        return std::nullopt;

    return Entry{
        DesktopApplication{windowClass, name, keys.value(QStringLiteral("Icon")).trimmed(), desktopFileId},
        keys.value(QStringLiteral("TryExec")).trimmed()};
}

QList<DesktopApplication> scan(const QStringList& folders, const QStringList& languages) {
    QSet<QString> takenIds;
    QSet<QString> takenClasses;
    QList<DesktopApplication> found;
    for (const QString& folder : folders) {
        const QDir root(folder);
        if (!root.exists())
            continue;
        QStringList paths;
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            paths.append(it.next());
        // Sorting also settles which entry wins when two files of one folder share an id or a
        // window class.
        paths.sort(); // the same result whatever order the folder lists its files in
        for (const QString& path : paths) {
            // The id is the path below the folder with its slashes turned into dashes, so
            // "kde4/app.desktop" and "kde4-app.desktop" count as the same entry.
            const QString id = root.relativeFilePath(path).replace(u'/', u'-');
            if (takenIds.contains(id))
                continue; // a folder earlier in the list already has this id, shown or hidden
            QFile file(path);
            if (file.size() > maximumFileSize || !file.open(QIODevice::ReadOnly))
                continue;
            // The id is claimed before parsing, so a hidden or malformed entry still masks the
            // same id in later folders. A file that is too large or cannot be opened has not
            // claimed it, and a later folder can supply the entry.
            takenIds.insert(id);
            const std::optional<Entry> entry = parse(file.readAll(), id, languages);
            if (!entry || (!entry->tryExec.isEmpty() && !programExists(entry->tryExec)))
                continue;
            const QString classKey = entry->application.windowClass.toCaseFolded();
            if (takenClasses.contains(classKey))
                continue;
            // The class is claimed after the checks above, so a hidden entry or one whose program
            // is missing does not block another entry with the same class.
            takenClasses.insert(classKey);
            found.append(entry->application);
        }
    }
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers: "App 2" comes before "App 10".
    collator.setNumericMode(true);
    // Names that compare equal keep the order in which they were found, hence folder precedence.
    std::stable_sort(found.begin(), found.end(),
                     [&](const DesktopApplication& a, const DesktopApplication& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    return found;
}

QStringList standardFolders() {
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

QStringList interfaceLanguages() {
    return {QStringLiteral("fr_FR"), QStringLiteral("fr")};
}

} // namespace corvane::DesktopApplications
