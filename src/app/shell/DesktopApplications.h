#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace corvane {

// An installed application the user can name, as its desktop entry describes it.
struct DesktopApplication {
    // The WM_CLASS class its windows carry, which the capture compares (without case) with the excluded
    // list: the entry's StartupWMClass, else its desktop file id without ".desktop", the same guess the
    // desktops make when they match a window to its entry.
    QString windowClass;
    QString name;
    // A theme icon name or an absolute path; empty when the entry names none.
    QString icon;
    QString desktopFileId; // "org.example.Editor.desktop"; "kde4-app.desktop" for "kde4/app.desktop"

    bool operator==(const DesktopApplication&) const = default;
};

// The applications listed in the XDG application folders, read without a display.
// Threads: any; touches only the files it is given.
namespace DesktopApplications {

// What one desktop entry says; none when it is not a shown application: no [Desktop Entry] group, not
// valid UTF-8, Type other than Application, NoDisplay or Hidden true, no Name, or run in a terminal (its
// windows are the terminal's). The name is the first Name[lang] over `languages` ("fr_FR", "fr"), else Name.
struct Entry {
    DesktopApplication application;
    QString tryExec; // the program that must exist for the entry to count; empty when none
};
std::optional<Entry> parse(QByteArrayView contents, const QString& desktopFileId,
                           const QStringList& languages);

// Every shown application of the folders, given in precedence order (the user's first): the first file of
// a desktop file id wins, hidden or not; an entry whose TryExec program is missing is left out; one row per
// window class (compared without case), the first found kept; sorted by name as a French reader would.
// Unreadable, oversized or malformed files are skipped.
QList<DesktopApplication> scan(const QStringList& folders, const QStringList& languages);

// $XDG_DATA_HOME/applications, then each $XDG_DATA_DIRS/applications.
QStringList standardFolders();

// The French names first, as the rest of the interface.
QStringList interfaceLanguages();

} // namespace DesktopApplications
} // namespace corvane
