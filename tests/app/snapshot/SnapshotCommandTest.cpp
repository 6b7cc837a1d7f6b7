/*
 * Runs the built corvane executable with --snapshot as a separate process and checks its exit
 * code, its output and the PNG files it leaves. Each run gets a home folder inside a temporary
 * directory, so the checks work on scratch data. The first test compares the pictures with a
 * wallpaper painted here by paintWallpaper, then runs the command again and compares digests of
 * the two folders. It also takes digests of the data folders before the first run and after the
 * second. The second test covers targets that cannot become folders.
 */
#include "snapshot/Wallpaper.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Every state of the interface the command renders, in the order written.
const QStringList stateNames{"loading-pill",
                             "loading-skeleton",
                             "loading-writing",
                             "correction",
                             "correction-graphite",
                             "rule-detail",
                             "translation",
                             "translation-writing",
                             "rephrase",
                             "challenge",
                             "challenge-won",
                             "paragraph",
                             "long-correction",
                             "long-translation-writing",
                             "clean-text",
                             "read-only",
                             "under-caret",
                             "secure-field",
                             "failure",
                             "toast",
                             "quick-menu-graphite",
                             "quick-menu-givre",
                             "quick-menu-languages",
                             "replace-leaving",
                             "replace-settled",
                             "menu",
                             "menu-update",
                             "settings-general",
                             "settings-shortcuts",
                             "settings-languages",
                             "settings-learning",
                             "settings-model",
                             "settings-general-updates",
                             "progress",
                             "onboarding-0-welcome",
                             "onboarding-1-access",
                             "onboarding-2-languages",
                             "onboarding-3-shortcut",
                             "onboarding-3-shortcut-tried",
                             "onboarding-4-rhythm",
                             "onboarding-5-sharing",
                             "onboarding-5-sharing-answered",
                             "onboarding-6-download",
                             "onboarding-6-download-ready",
                             "onboarding-tip"};

// States whose margin is compared with the dark wallpaper; a state missing here is compared with
// the light one.
const QSet<QString> darkStates{"correction-graphite", "quick-menu-graphite", "quick-menu-languages"};

// Sizes in pixels, at two per point: 1840 × 1240 is a window of 920 × 620 points. A state listed
// here skips the margin check, because its window fills the picture up to the edges.
const QHash<QString, QSize> fixedSizes{{"settings-general", {1840, 1240}},
                                       {"settings-shortcuts", {1840, 1240}},
                                       {"settings-languages", {1840, 1240}},
                                       {"settings-learning", {1840, 1240}},
                                       {"settings-model", {1840, 1240}},
                                       {"settings-general-updates", {1840, 1240}},
                                       {"progress", {1880, 1400}}};

// The path is relative to the test binary's own folder, so it depends on the layout of the build
// tree: from <build>/tests/app it leads to <build>/src/app/corvane.
QString executable() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../src/app/corvane");
}

struct Outcome {
    // Stays -1 when the process does not start or finish in time, which matches neither the 0 nor
    // the 1 the tests expect.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The real executable, with HOME (and so the default data and configuration folders) inside `home`.
Outcome runCommand(const QString& home, const QString& directory) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QTemporaryDir runtime; // private, as the session's own would be
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("HOME"), home);
    // If these two were set they would take precedence over HOME, and the command would use
    // folders outside `home`. Without them the defaults are .local/share and .config below HOME,
    // the ones the first test watches.
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.insert(QStringLiteral("CORVANE_HOME"), home + QStringLiteral("/corvane"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.start(executable(), {QStringLiteral("--snapshot"), directory});
    // Waits up to five minutes, in milliseconds. The default of 30 seconds could cut off a run
    // that renders this many pictures.
    if (!process.waitForFinished(300'000))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// Every file below the folder with a digest of its bytes.
QMap<QString, QByteArray> contents(const QString& folder) {
    // Keyed by the path as built from `folder`, so a lookup has to build its key from the same
    // folder. A file that cannot be opened gets no entry, and empty folders leave no trace. Hidden
    // files are included, so a dot file left behind shows up too.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

// The wallpaper alone at the picture's size, as the command draws it.
QImage wallpaper(QSize pixels, bool dark) {
    // Painting is done in points: with a ratio of 2, a picture of 1840 × 1240 pixels gets a
    // rectangle of 920 × 620. The result is converted to the format the callers convert their
    // picture to, so that pixel values can be compared exactly.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintWallpaper(painter, QRectF(QPointF(), QSizeF(pixels) / 2), dark);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Whether the 24 pt band around the picture is the wallpaper and nothing else.
bool hasWallpaperMargin(const QImage& picture, bool dark) {
    const QImage expected = wallpaper(picture.size(), dark);
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // 24 points at two pixels each.
    constexpr int band = 48;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool inBand =
                x < band || y < band || x >= image.width() - band || y >= image.height() - band;
            if (inBand && image.pixel(x, y) != expected.pixel(x, y))
                return false;
            // Skips the middle of a row, which holds the content. With a width of 296, reaching x
            // = 48 sets x to 247, and the loop's increment goes on at 248, the first pixel of the
            // right band. A picture narrower than two bands lies wholly in the band and never
            // jumps.
            if (!inBand)
                x = image.width() - band - 1;
        }
    return true;
}

} // namespace

TEST(SnapshotCommand, WritesEveryStateAtItsSizeTheSameTwiceAndLeavesThePersonsDataAlone) {
    ASSERT_TRUE(QFile::exists(executable())) << executable().toStdString();
    QTemporaryDir scratch;
    const QString home = scratch.filePath(QStringLiteral("home"));
    // One marked file in each place the command could take for its data: the default data folder,
    // the default configuration folder and CORVANE_HOME. Each file is closed at the end of its
    // pass, so its four bytes are on disk before the first digest is taken.
    for (const char* folder : {"/.local/share/corvane", "/.config/corvane", "/corvane"}) {
        ASSERT_TRUE(QDir().mkpath(home + QLatin1String(folder)));
        QFile mark(home + QLatin1String(folder) + QStringLiteral("/kept.txt"));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly) && mark.write("kept") == 4);
    }
    // Merges the three folders into one map. The keys are full paths, so no entry replaces
    // another, and a file that is added, removed or changed makes the maps differ.
    const auto personsData = [&] {
        auto data = contents(home + QStringLiteral("/.local/share"));
        data.insert(contents(home + QStringLiteral("/.config")));
        data.insert(contents(home + QStringLiteral("/corvane")));
        return data;
    };
    const auto before = personsData();

    // Neither this folder nor its two parents exist yet, so the command has to create the whole
    // chain.
    const QString first = scratch.filePath(QStringLiteral("out/nested/first"));
    const Outcome run = runCommand(home, first);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The number is written out here, so adding or removing a state means changing it together
    // with stateNames.
    EXPECT_EQ(run.out, QStringLiteral("✓ 45 snapshots in %1\n").arg(first).toUtf8());
    // Other text on the error stream is tolerated, such as a warning from Qt; only the failure
    // sign is not.
    EXPECT_FALSE(run.err.contains(QStringLiteral("✗").toUtf8())) << run.err.toStdString();

    QStringList expected;
    for (const QString& name : stateNames)
        expected << name + QStringLiteral(".png");
    // Sorted after the suffix is added, because the suffix changes the order: "menu" comes before
    // "menu-update", but "menu-update.png" comes before "menu.png", as '-' sorts before '.'.
    // Comparing the whole list also catches a file too many.
    expected.sort();
    EXPECT_EQ(QDir(first).entryList(QDir::Files, QDir::Name).join(u' ').toStdString(),
              expected.join(u' ').toStdString());

    for (const QString& name : stateNames) {
        const QImage image(QDir(first).filePath(name + QStringLiteral(".png")));
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        if (fixedSizes.contains(name)) {
            EXPECT_EQ(image.size(), fixedSizes[name]) << name.toStdString();
            // The window is cut to its rounded corners: the wallpaper shows in the very corner.
            EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32).pixel(0, 0),
                      wallpaper(image.size(), false).pixel(0, 0))
                << name.toStdString();
            continue;
        }
        // Two pixels per point make both sides even, and the margins alone take 2 × 48 = 96
        // pixels, so anything larger has content between them.
        EXPECT_TRUE(image.width() % 2 == 0 && image.height() % 2 == 0) << name.toStdString();
        EXPECT_GT(image.width(), 96) << name.toStdString();
        EXPECT_GT(image.height(), 96) << name.toStdString();
        EXPECT_TRUE(hasWallpaperMargin(image, darkStates.contains(name))) << name.toStdString();
    }

    // A folder that exists, with a stale file of a state's name: accepted, and the file replaced.
    const QString second = scratch.filePath(QStringLiteral("second"));
    ASSERT_TRUE(QDir().mkpath(second));
    QFile stale(QDir(second).filePath(QStringLiteral("menu.png")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly) && stale.write("stale") == 5);
    // Closed so that the stale bytes are on disk before the command replaces them.
    stale.close();
    ASSERT_EQ(runCommand(home, second).exitCode, 0);
    const auto firstFiles = contents(first), secondFiles = contents(second);
    for (const QString& name : stateNames) {
        const QString file = name + QStringLiteral(".png");
        // A file missing from the second folder gives an empty digest, which differs from the
        // first folder's, since each of those pictures was loaded above.
        EXPECT_EQ(firstFiles.value(QDir(first).filePath(file)),
                  secondFiles.value(QDir(second).filePath(file)))
            << name.toStdString();
    }
    EXPECT_EQ(personsData(), before);
}

TEST(SnapshotCommand, AFolderThatCannotBeCreatedFailsWithOneLine) {
    QTemporaryDir scratch;
    const QString plain = scratch.filePath(QStringLiteral("plain"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An ordinary file stands where the folder should go: once as the target itself, once as the
    // parent of the target.
    for (const QString& target : {plain, plain + QStringLiteral("/below")}) {
        const Outcome run = runCommand(scratch.path(), target);
        EXPECT_EQ(run.exitCode, 1) << target.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("✗ Snapshot failed: ").toUtf8()))
            << run.err.toStdString();
        // One line break, which is also the last character, means exactly one line; the check
        // above already ties its start to the failure sign.
        EXPECT_EQ(run.err.count('\n'), 1);
        EXPECT_TRUE(run.err.endsWith('\n'));
    }
}
