#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

namespace corvane {

// The application icon, 1024 × 1024 pixels: the brand mark on a black tile of 824 with corner radius
// 185 (continuous corners), a 6-pixel #2B2B2B border inside its edge and a soft shadow (black at 25 %,
// blur 18, 10 down); transparent elsewhere. Its proportions are the icon's own, not the in-app tile's.
struct AppIcon {
    static constexpr int side = 1024;
    static constexpr double tileSide = 824;
    static constexpr double tileRadius = 185;
    static constexpr double borderWidth = 6;
    static constexpr double shadowOpacity = 0.25;
    static constexpr double shadowBlur = 18;
    static constexpr double shadowOffsetY = 10;

    static QRectF tileRect() { return {(side - tileSide) / 2, (side - tileSide) / 2, tileSide, tileSide}; }
    static QImage render();
};

// What the --icon mode ends with: the process status (0 or 1) and the line for standard error (empty on
// success, else "✗ Icon not rendered" or "✗ Icon not written: " and the reason).
struct IconRenderResult {
    int status = 0;
    QString message;
};
// Writes the icon as PNG to `path` in one plain write, replacing a file there; creates no folder.
IconRenderResult renderIcon(const QString& path);

} // namespace corvane
