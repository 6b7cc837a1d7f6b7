/*
 * Follows applications from desktop entry files to the exclusion list. parse turns the bytes of
 * one file into an entry or nothing, scan applies that to folders given in order of precedence and
 * returns a sorted list, and ExcludedAppPicker shows such a list and returns the chosen row. The
 * parse tests work on bytes in memory, the scan test writes real files into temporary folders, and
 * the picker test builds its list by hand.
 */
#include "shell/DesktopApplications.h"

#include "shell/ExcludedAppPicker.h"
#include "support/RenderOutput.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

using DesktopApplications::parse;

// From most to least specific: Name[fr_FR] beats Name[fr], which beats the plain Name.
const QStringList french{QStringLiteral("fr_FR"), QStringLiteral("fr")};

// Reduces an entry to its application part, so tests can compare that alone. The default id
// matters when StartupWMClass is absent: the class is then the id without ".desktop".
std::optional<DesktopApplication> parsed(const QByteArray& contents,
                                         const QString& id = QStringLiteral("org.example.Editor.desktop")) {
    const auto entry = parse(contents, id, french);
    return entry ? std::optional(entry->application) : std::nullopt;
}

TEST(DesktopApplicationsTest, AnEntryGivesItsWindowClassNameAndIcon) {
    // StartupWMClass is what the windows carry; escapes are undone; the group's first key counts.
    EXPECT_EQ(parsed("# comment\n[Desktop Entry]\nType=Application\nName=XTerm\nName=Other\nIcon=mini.xterm\n"
                     "StartupWMClass=XTerm\n[Desktop Action new]\nName=New window\n",
                     QStringLiteral("debian-xterm.desktop")),
              (DesktopApplication{QStringLiteral("XTerm"), QStringLiteral("XTerm"),
                                  QStringLiteral("mini.xterm"), QStringLiteral("debian-xterm.desktop")}));
    // Without it, the desktop file id stands for the class, as the desktops guess.
    const auto editor = parsed("[Desktop Entry]\nType = Application\nName=Text\\sEditor\n");
    // Stops the test here if parsing failed, as the lines below dereference the result. The sample
    // also has spaces around "=", which are accepted, and "\s" in its name, which stands for a
    // space.
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowClass, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(editor->name, QStringLiteral("Text Editor"));
    // A missing Icon key leaves the icon empty and does not reject the entry.
    EXPECT_EQ(editor->icon, QString());
}

TEST(DesktopApplicationsTest, TheFrenchNameWinsOverTheDefault) {
    // The third case puts the regional name first and the default last, so specificity decides and
    // not the order in the file. In the fourth, a translation made of blanks counts as absent and
    // the default is used.
    const struct {
        QByteArray names;
        QString expected;
    } cases[] = {
        {"Name=Text Editor\nName[de]=Texteditor\n", QStringLiteral("Text Editor")},
        {"Name=Text Editor\nName[fr]=Éditeur de texte\n", QStringLiteral("Éditeur de texte")},
        {"Name[fr]=Éditeur\nName[fr_FR]=Éditeur de texte\nName=Text Editor\n",
         QStringLiteral("Éditeur de texte")},
        {"Name=Text Editor\nName[fr]=   \n", QStringLiteral("Text Editor")},
    };
    for (const auto& c : cases) {
        const auto app = parsed("[Desktop Entry]\nType=Application\n" + c.names);
        ASSERT_TRUE(app) << c.names.constData();
        EXPECT_EQ(app->name, c.expected) << c.names.constData();
    }
}

TEST(DesktopApplicationsTest, EntriesThatAreNotShownApplicationsAreLeftOut) {
    // The last sample needs its explicit length of 10 because it contains NUL bytes, at which a
    // plain literal would be cut. Its literal is split after "\x7f" since the E of "ELF" would
    // otherwise be read as another hex digit.
    const QByteArray cases[] = {
        "[Desktop Entry]\nType=Application\nName=Settings daemon\nNoDisplay=true\n",
        "[Desktop Entry]\nType=Application\nName=Removed\nHidden=true\n",
        "[Desktop Entry]\nType=Application\nName=Python\nTerminal=true\n", // its windows are the terminal's
        "[Desktop Entry]\nType=Link\nName=Web site\nURL=https://example.org\n",
        "[Desktop Entry]\nName=No type\n",
        "[Desktop Entry]\nType=Application\nIcon=editor\n",             // no name
        "[Desktop Entry]\nType=Application\nName=   \n",                // blank name
        "[Other Group]\nType=Application\nName=Wrong group\n",          // no [Desktop Entry]
        "Type=Application\nName=Before any group\n",                    // keys outside a group
        "[Desktop Entry]\nType=Application\nName=Bad \xff\xfe UTF-8\n", // not UTF-8
        "",
        QByteArray("\x7f"
                   "ELF\x02\x01\x01\0\0\0",
                   10),
    };
    for (const QByteArray& contents : cases)
        EXPECT_FALSE(parse(contents, QStringLiteral("a.desktop"), french)) << contents.constData();
    // NoDisplay=false keeps it.
    EXPECT_TRUE(parsed("[Desktop Entry]\nType=Application\nName=Shown\nNoDisplay=false\n"));
}

// Creates missing parent folders first, which the kde4 file relies on. The file is closed when the
// function returns, so its content is on disk before scan runs. A failed ASSERT leaves this helper
// only, not the calling test.
void write(const QString& path, const QByteArray& contents) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// The extra lines follow Name directly, so they belong to the [Desktop Entry] group.
QByteArray entry(const QByteArray& name, const QByteArray& more = {}) {
    return "[Desktop Entry]\nType=Application\nName=" + name + "\n" + more;
}

TEST(DesktopApplicationsTest, FoldersAreScannedInPrecedenceOrderOneRowPerWindowClass) {
    QTemporaryDir home, system;
    const QString user = home.filePath(QStringLiteral("applications"));
    const QString shared = system.filePath(QStringLiteral("applications"));
    // The user's copy of an id replaces the system's; a hidden one removes it.
    write(user + "/editor.desktop", entry("Mon éditeur"));
    write(shared + "/editor.desktop", entry("System editor"));
    // A hidden entry still claims its id. If it were merely skipped, the system's "Old" would come
    // back in the list.
    write(user + "/old.desktop", entry("Old", "Hidden=true\n"));
    write(shared + "/old.desktop", entry("Old"));
    // Two entries of one window class (any case) make one row, the first found.
    write(shared + "/browser.desktop", entry("Navigateur", "StartupWMClass=Browser\n"));
    write(shared + "/web-private.desktop", entry("Navigation privée", "StartupWMClass=browser\n"));
    // A subfolder joins the id with a dash.
    write(shared + "/kde4/notes.desktop", entry("notes"));
    // A missing TryExec program, a broken file and a file that is not an entry are skipped.
    write(shared + "/gone.desktop", entry("Gone", "TryExec=/nonexistent/corvane-test-program\n"));
    write(shared + "/broken.desktop", "\xff\xfe\x00garbage");
    // The content is a valid entry, so the file name alone keeps it out.
    write(shared + "/readme.txt", entry("Not a desktop file"));
    // The padding is one long comment line of 307200 bytes after a valid entry, so it is the size
    // that gets this file skipped.
    write(shared + "/huge.desktop", entry("Huge", QByteArray(300 * 1024, '#')));

    // The user's folder comes first and therefore wins. The folder in the middle does not exist
    // and must not stop the scan from reaching the shared one.
    const QList<DesktopApplication> apps =
        DesktopApplications::scan({user, system.filePath(QStringLiteral("missing")), shared}, french);
    // One text line per application, so a single comparison checks the order, the fields and the
    // absence of extra rows: eleven files were written and three rows remain.
    QStringList rows;
    for (const DesktopApplication& app : apps)
        rows.append(app.name + u'|' + app.windowClass + u'|' + app.desktopFileId);
    // Sorted as a French reader would: case and accents aside.
    EXPECT_EQ(rows.join(u'\n').toStdString(), "Mon éditeur|editor|editor.desktop\n"
                                              "Navigateur|Browser|browser.desktop\n"
                                              "notes|kde4-notes|kde4-notes.desktop");
}

TEST(DesktopApplicationsTest, ThePickerExcludesTheChosenApplicationByItsWindowClass) {
    const QList<DesktopApplication> apps{
        {QStringLiteral("Gimp"), QStringLiteral("GIMP"), QStringLiteral("gimp"),
         QStringLiteral("gimp.desktop")},
        {QStringLiteral("XTerm"), QStringLiteral("XTerm"), QString(), QStringLiteral("debian-xterm.desktop")},
    };
    ExcludedAppPicker picker(apps);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Choisir une app à exclure"));
    EXPECT_EQ(picker.list()->count(), 2);
    // Nothing is selected at the start, so there is nothing to exclude yet and the button must
    // stay disabled.
    EXPECT_FALSE(picker.excludeButton()->isEnabled());
    EXPECT_EQ(picker.selection(), std::nullopt);

    // Rows keep the order of the list passed in, so row 1 is XTerm. It has no icon, which puts
    // that case in the render too.
    picker.list()->setCurrentRow(1);
    EXPECT_TRUE(picker.excludeButton()->isEnabled());
    // Twice the pixels with a ratio of 2 keeps the logical size of the window: a 300 by 200 picker
    // would fill a 600 by 400 image. The ratio has to be set before render paints.
    QImage image(picker.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    picker.render(&image);
    test::keepRender(image, QStringLiteral("shell-excluded-app-picker"));
    EXPECT_EQ(picker.selection(), (ExcludedApp{QStringLiteral("XTerm"), QStringLiteral("XTerm")}));
}

} // namespace
} // namespace corvane
