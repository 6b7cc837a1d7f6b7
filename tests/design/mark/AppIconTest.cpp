#include "design/AppIcon.h"

#include "app/support/RenderOutput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(AppIconTest, TileBorderMarkAndShadow) {
    const QImage icon = AppIcon::render().convertToFormat(QImage::Format_ARGB32);
    test::keepRender(icon, QStringLiteral("design-app-icon"));
    ASSERT_EQ(icon.size(), QSize(1024, 1024));
    for (const QPoint corner : {QPoint(0, 0), QPoint(1023, 0), QPoint(0, 1023), QPoint(1023, 1023)})
        EXPECT_EQ(qAlpha(icon.pixel(corner)), 0);
    // The tile spans 100...924; its outermost pixels are the border grey, just inside is black.
    const QColor edge = icon.pixelColor(101, 512);
    EXPECT_NEAR(edge.red(), 0x2B, 2);
    EXPECT_EQ(edge.alpha(), 255);
    EXPECT_EQ(icon.pixelColor(110, 512), QColor(Qt::black));
    // The mark: the middle dot of the upper row is white. Its square is 470.857 wide, centred.
    const double markSide = 824.0 * 4 / 7;
    const double origin = 512 - markSide / 2;
    EXPECT_EQ(icon.pixelColor(int(origin + markSide * 0.5), int(origin + markSide * 0.27)),
              QColor(Qt::white));
    // The shadow shows below the tile, soft and faint, and barely above it.
    const int below = qAlpha(icon.pixel(512, 930));
    EXPECT_GT(below, 5);
    EXPECT_LT(below, 64);
    EXPECT_LT(qAlpha(icon.pixel(512, 94)), below);
    EXPECT_EQ(qRed(icon.pixel(512, 930)), 0);
}

TEST(AppIconTest, WritesReplacesAndFailsWithItsMessage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not an icon");
    }
    const IconRenderResult written = renderIcon(path);
    EXPECT_EQ(written.status, 0);
    EXPECT_TRUE(written.message.isEmpty());
    EXPECT_EQ(QImage(path).size(), QSize(1024, 1024)); // the old file was replaced

    const QString missing = dir.filePath(QStringLiteral("missing/icon.png"));
    const IconRenderResult noFolder = renderIcon(missing);
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_TRUE(noFolder.message.startsWith(QStringLiteral("✗ Icon not written: ")))
        << noFolder.message.toStdString();
    EXPECT_GT(noFolder.message.size(), QStringLiteral("✗ Icon not written: ").size());
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("missing"))).exists()); // no folder is created
    EXPECT_FALSE(QFile::exists(missing));

    // A folder in the way cannot be written over.
    const IconRenderResult onFolder = renderIcon(dir.path());
    EXPECT_EQ(onFolder.status, 1);
    EXPECT_TRUE(onFolder.message.startsWith(QStringLiteral("✗ Icon not written: ")));
}

} // namespace
} // namespace corvane
