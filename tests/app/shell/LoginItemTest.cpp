/*
 * Checks that starting at login is kept as a desktop entry in an autostart folder, and that its
 * state is read back from that file. Each test points the item at a temporary folder, applies the
 * setting or plants an entry by hand, then looks at the file and at what the item reports.
 */
#include "platform/LoginItem.h"

#include "support/LogCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    // An unreadable file gives empty bytes, so a missing entry fails the text check that follows.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(LoginItemTest, AppliesTheSettingThroughTheAutostartEntry) {
    QTemporaryDir config;
    const QString folder = config.path() + QStringLiteral("/autostart");
    // The space in the path shows why the Exec value must be quoted: unquoted, it would split into
    // a program and an argument.
    const LoginItem item(folder, QStringLiteral("/opt/Cor vane/corvane"));
    EXPECT_FALSE(item.isEnabled());
    item.apply(false);
    EXPECT_FALSE(QFileInfo::exists(item.filePath()));

    item.apply(true);
    EXPECT_TRUE(item.isEnabled());
    const QByteArray written = contents(item.filePath());
    EXPECT_TRUE(written.contains("Exec=\"/opt/Cor vane/corvane\"\n")) << written.toStdString();
    // Applying again leaves the file as it is.
    const QDateTime modified = QFileInfo(item.filePath()).lastModified();
    item.apply(true);
    EXPECT_EQ(QFileInfo(item.filePath()).lastModified(), modified);

    item.apply(false);
    EXPECT_FALSE(QFileInfo::exists(item.filePath()));
}

TEST(LoginItemTest, OnlyAVisibleEntryRunningThisExecutableCountsAsOn) {
    QTemporaryDir config;
    const LoginItem item(config.path(), QStringLiteral("/usr/bin/corvane"));
    // Hidden=true makes the desktop treat an entry as deleted, so the right Exec line alone is not
    // enough.
    write(item.filePath(), "[Desktop Entry]\nType=Application\nExec=\"/usr/bin/corvane\"\nHidden=true\n");
    EXPECT_FALSE(item.isEnabled());
    item.apply(true); // a hidden entry is written again
    EXPECT_TRUE(item.isEnabled());

    write(item.filePath(), "[Desktop Entry]\nType=Application\nExec=\"/old/place/corvane\"\n");
    EXPECT_FALSE(item.isEnabled());
    item.apply(false); // not ours: nothing to remove
    EXPECT_TRUE(QFileInfo::exists(item.filePath()));
}

TEST(LoginItemTest, AFailureIsLoggedAndNotThrown) {
    QTemporaryDir config;
    // A plain file takes the folder's name, so no entry can be created beneath it.
    write(config.path() + QStringLiteral("/autostart"), "a file where the folder should be");
    const LoginItem item(config.path() + QStringLiteral("/autostart"), QStringLiteral("/usr/bin/corvane"));
    testing::LogCapture log;
    item.apply(true);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(log.lines().filter("Login item not updated").size(), 1);
}

} // namespace
} // namespace corvane
