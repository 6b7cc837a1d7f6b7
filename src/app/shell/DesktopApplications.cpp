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
            out.append(u'\\').append(value[i]);
        }
    }
    return out;
}

bool isTrue(const QString& value) {
    return value == u"true";
}

// The program an Exec line starts: its first word, unquoted, past "env" and its NAME=value words.
QString programOf(const QString& exec) {
    QStringList words;
    QString word;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'\\' && quoted && i + 1 < exec.size()) {
            word.append(exec[++i]);
        } else if (c.isSpace() && !quoted) {
            if (!word.isEmpty())
                words.append(std::exchange(word, {}));
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    qsizetype first = 0;
    if (first < words.size() && QFileInfo(words[first]).fileName() == u"env")
        for (++first; first < words.size() && words[first].contains(u'='); ++first) {
        }
    return first < words.size() ? QFileInfo(words[first]).fileName() : QString();
}

void sortByName(QList<DesktopApplication>& applications) {
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(applications.begin(), applications.end(),
                     [&](const DesktopApplication& a, const DesktopApplication& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
}

bool programExists(const QString& program) {
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo file(program);
        return file.isFile() && file.isExecutable();
    }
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
            seenGroup = seenGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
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
        if (windowClass.endsWith(QStringLiteral(".desktop")))
            windowClass.chop(8);
    }
    if (windowClass.isEmpty())
        return std::nullopt;

    return Entry{DesktopApplication{windowClass, name, keys.value(QStringLiteral("Icon")).trimmed(),
                                    desktopFileId, programOf(keys.value(QStringLiteral("Exec")))},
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
        paths.sort(); // the same result whatever order the folder lists its files in
        for (const QString& path : paths) {
            const QString id = root.relativeFilePath(path).replace(u'/', u'-');
            if (takenIds.contains(id))
                continue; // a folder earlier in the list already has this id, shown or hidden
            QFile file(path);
            if (file.size() > maximumFileSize || !file.open(QIODevice::ReadOnly))
                continue;
            takenIds.insert(id);
            const std::optional<Entry> entry = parse(file.readAll(), id, languages);
            if (!entry || (!entry->tryExec.isEmpty() && !programExists(entry->tryExec)))
                continue;
            const QString classKey = entry->application.windowClass.toCaseFolded();
            if (takenClasses.contains(classKey))
                continue;
            takenClasses.insert(classKey);
            found.append(entry->application);
        }
    }
    sortByName(found);
    return found;
}

QList<DesktopApplication> withRunning(const QList<DesktopApplication>& installed,
                                      const QList<RunningWindow>& running) {
    const auto same = [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    QList<DesktopApplication> out = installed;
    QList<bool> matched(out.size(), false);
    QList<bool> claimed(running.size(), false);
    // An entry whose class a window carries is right already.
    for (qsizetype a = 0; a < out.size(); ++a)
        for (qsizetype w = 0; w < running.size(); ++w)
            if (same(out[a].windowClass, running[w].windowClass)) {
                out[a].windowClass = running[w].windowClass;
                matched[a] = true;
                claimed[w] = true;
            }
    // Otherwise a window of its program tells the class.
    for (qsizetype a = 0; a < out.size(); ++a) {
        if (matched[a] || out[a].program.isEmpty())
            continue;
        for (qsizetype w = 0; w < running.size(); ++w) {
            if (claimed[w] ||
                !(same(out[a].program, running[w].windowClass) || out[a].program == running[w].program))
                continue;
            out[a].windowClass = running[w].windowClass;
            for (qsizetype other = w; other < running.size(); ++other)
                if (same(running[other].windowClass, running[w].windowClass))
                    claimed[other] = true;
            break;
        }
    }
    for (qsizetype w = 0; w < running.size(); ++w)
        if (!claimed[w])
            out.append(DesktopApplication{
                running[w].windowClass, running[w].windowClass, {}, {}, running[w].program});
    QSet<QString> classes;
    QList<DesktopApplication> unique;
    for (const DesktopApplication& application : out)
        if (!classes.contains(application.windowClass.toCaseFolded())) {
            classes.insert(application.windowClass.toCaseFolded());
            unique.append(application);
        }
    sortByName(unique);
    return unique;
}

QStringList standardFolders() {
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

QStringList interfaceLanguages() {
    return {QStringLiteral("fr_FR"), QStringLiteral("fr")};
}

} // namespace corvane::DesktopApplications
