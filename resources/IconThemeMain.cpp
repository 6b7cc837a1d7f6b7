// Writes the application icon into an icon theme folder, one PNG per size the desktop's menus, docks and
// launchers look for: <folder>/<n>x<n>/apps/org.corvane.Corvane.png. Run by the build for the package.
#include "design/AppIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: corvane_icon_theme FOLDER\n", stderr);
        return 2;
    }
    const QImage icon = corvane::AppIcon::render();
    if (icon.isNull()) {
        std::fputs("✗ Icon not rendered\n", stderr);
        return 1;
    }
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(arguments.at(1)).arg(side);
        const QString file = folder + QStringLiteral("/org.corvane.Corvane.png");
        // Qt's smooth scaling averages every source pixel under each target pixel, so small sizes keep
        // the mark's weight instead of aliasing.
        const QImage scaled = icon.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder) || !scaled.save(file, "PNG")) {
            std::fprintf(stderr, "✗ Icon not written: %s\n", qUtf8Printable(file));
            return 1;
        }
    }
    return 0;
}
