/*
 * Checks how a view becomes a PNG file, from a single SnapshotWriter save up to a whole
 * renderSnapshotReport run inside the test process. The writer tests use a plain red widget, so
 * the edge between content and margin can be found by pixel. The run tests look at the returned
 * exit code and texts and compare the files of two folders byte by byte. The last test draws a
 * PopoverBackdrop directly, without a writer. Some pictures are also kept with keepRender for a
 * person to look at.
 */
#include "snapshot/SnapshotWriter.h"

#include "design/CorvaneWindowPalette.h"
#include "kit/app/CorvaneError.h"
#include "snapshot/PopoverBackdrop.h"
#include "snapshot/SnapshotRun.h"
#include "support/RenderOutput.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A plain block of one colour with a fixed ideal size.
class Block final : public QWidget {
public:
    // The fixed policy keeps a layout from stretching the block, so its size in the picture is the
    // ideal size and nothing else.
    explicit Block(QSize ideal) : m_ideal(ideal) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    QSize sizeHint() const override { return m_ideal; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }

private:
    QSize m_ideal;
};

// The writer takes a function that makes the view, not the view itself. The size is captured by
// value because the function is called after block() has returned.
SnapshotWriter::Content block(QSize ideal) {
    return [ideal](const ThemeEnvironment&) { return std::make_unique<Block>(ideal); };
}

// A file that is missing or not a picture gives a null image, which then fails the size checks.
QImage readPng(const QString& path) {
    QImage image(path);
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(SnapshotWriter, FramesOrPadsTheContentAtTwoPixelsPerPoint) {
    QTemporaryDir dir;
    SnapshotWriter writer{QDir(dir.path())};

    // With a frame given, the picture is exactly that size: 400 × 300 points become 800 × 600
    // pixels, and red reaches the corner.
    writer.save(QStringLiteral("framed"), false, QSizeF(400, 300), block(QSize(400, 300)));
    const QImage framed = readPng(dir.filePath(QStringLiteral("framed.png")));
    EXPECT_EQ(framed.size(), QSize(800, 600));
    EXPECT_EQ(framed.pixelColor(1, 1), QColor(Qt::red)); // no margin

    writer.save(QStringLiteral("padded-light"), false, std::nullopt, block(QSize(100, 50)));
    writer.save(QStringLiteral("padded-dark"), true, std::nullopt, block(QSize(100, 50)));
    EXPECT_EQ(writer.count(), 3);

    const QImage light = readPng(dir.filePath(QStringLiteral("padded-light.png")));
    const QImage dark = readPng(dir.filePath(QStringLiteral("padded-dark.png")));
    // Kept before the size is asserted, so the pictures can be looked at even when that check
    // fails.
    test::keepRender(light, QStringLiteral("snapshot-writer-padded-light"));
    test::keepRender(dark, QStringLiteral("snapshot-writer-padded-dark"));
    // Content plus a margin of 24 points on both sides, doubled: (100 + 48) × 2 = 296 and (50 +
    // 48) × 2 = 196.
    ASSERT_EQ(light.size(), QSize(296, 196));
    // The wallpaper shows in the 24 pt margin, the content keeps its own colour inside it.
    EXPECT_EQ(light.pixelColor(48, 48), QColor(Qt::red));
    // The content starts at pixel 48, so 48 is its first column and row, and 47 is the last column
    // of the margin.
    EXPECT_EQ(dark.pixelColor(48, 48), QColor(Qt::red));
    EXPECT_EQ(light.pixelColor(47, 100).alpha(), 255);
    EXPECT_NE(light.pixelColor(47, 100), QColor(Qt::red));
    EXPECT_GT(light.pixelColor(290, 190).lightness(), 150);
    EXPECT_LT(dark.pixelColor(290, 190).lightness(), 100);
}

TEST(SnapshotWriter, FailuresThrowAndCountNothing) {
    QTemporaryDir dir;
    // The writer does not create its folder; saving into one that is absent throws and leaves the
    // count at zero.
    SnapshotWriter missing{QDir(dir.filePath(QStringLiteral("absent")))};
    EXPECT_THROW(missing.save(QStringLiteral("x"), false, std::nullopt, block(QSize(10, 10))), CorvaneError);
    EXPECT_EQ(missing.count(), 0);

    SnapshotWriter writer{QDir(dir.path())};
    try {
        // The function gives back no view at all. The error has to name the picture, and no file
        // may be left under that name.
        writer.save(QStringLiteral("empty"), false, std::nullopt,
                    [](const ThemeEnvironment&) { return std::unique_ptr<QWidget>(); });
        ADD_FAILURE() << "saved without a view";
    } catch (const CorvaneError& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("could not render empty"));
    }
    EXPECT_EQ(writer.count(), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("empty.png"))));
}

TEST(SnapshotRun, ReportsTheFilesWrittenAndRendersTheSameBytesTwice) {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a/b/first"));
    const SnapshotReport report = renderSnapshotReport(first);
    ASSERT_EQ(report.exitCode, 0) << report.standardError.toStdString();
    // The files found on disk give the expected number in the message, so this test need not
    // change when a state is added.
    const QStringList files = QDir(first).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    EXPECT_EQ(report.standardOutput,
              QStringLiteral("✓ %1 snapshots in %2\n").arg(files.size()).arg(first).toUtf8());
    EXPECT_TRUE(report.standardError.isEmpty());
    EXPECT_TRUE(files.contains(QStringLiteral("quick-menu-graphite.png")));

    // An existing folder is accepted and its files replaced; the bytes do not change.
    const QString second = dir.filePath(QStringLiteral("second"));
    ASSERT_EQ(renderSnapshotReport(second).exitCode, 0);
    // The second run into this folder writes over the files of the first, and its result is what
    // gets compared below.
    ASSERT_EQ(renderSnapshotReport(second).exitCode, 0);
    for (const QString& name : files) {
        QFile a(QDir(first).filePath(name)), b(QDir(second).filePath(name));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll()) << name.toStdString();
        test::keepRender(QImage(a.fileName()), QStringLiteral("snapshot-") + QFileInfo(name).baseName());
    }
}

TEST(SnapshotRun, AFileInPlaceOfTheFolderFails) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const SnapshotReport report = renderSnapshotReport(path);
    EXPECT_EQ(report.exitCode, 1);
    EXPECT_TRUE(report.standardOutput.isEmpty());
    EXPECT_TRUE(report.standardError.startsWith(QStringLiteral("✗ Snapshot failed: ").toUtf8()));
    EXPECT_TRUE(report.standardError.endsWith('\n'));
}

// The popover's pictures lie on the pale surface of radius 22 that stands for the desktop's popover,
// the size of the view and under it.
TEST(PopoverBackdrop, LiesUnderTheViewAtItsSize) {
    auto view = std::make_unique<QWidget>();
    view->resize(300, 200);
    // Kept because the backdrop takes over the view on the next line, while the test still has to
    // read its geometry.
    QWidget* shown = view.get();
    corvane::PopoverBackdrop picture(std::move(view));
    EXPECT_EQ(picture.size(), QSize(300, 200));
    EXPECT_EQ(shown->geometry(), picture.rect());
    QImage image(picture.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The plain view paints nothing itself, and the window background is left out, so the colours
    // below come from the backdrop.
    picture.render(&image, {}, {}, QWidget::DrawChildren);
    const QColor middle = image.pixelColor(150, 100);
    EXPECT_NEAR(middle.alphaF(), 0.86, 0.01);
    EXPECT_NEAR(middle.red(), 246, 1); // within the rounding of an 86 % alpha
    EXPECT_NEAR(middle.green(), 246, 1);
    EXPECT_NEAR(middle.blue(), 252, 1);
    // The corner's circle has its centre at (22, 22). The middle of this pixel is about 27.6 away,
    // beyond the radius, so nothing is painted there.
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0) << "rounded with a radius of 22";
    // One pixel below the top edge the alpha is the same as in the middle, so there is no gap or
    // border.
    EXPECT_EQ(image.pixelColor(150, 1).alpha(), image.pixelColor(150, 100).alpha()) << "edge to edge";
}
