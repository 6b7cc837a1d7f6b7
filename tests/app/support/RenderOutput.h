#pragma once

#include <QDir>
#include <QImage>
#include <QString>

namespace corvane::test {

// Where offscreen renders go for a person to look at: <build>/test-renders/<name>.png.
inline QString renderPath(const QString& name) {
    QDir().mkpath(QStringLiteral(CORVANE_RENDER_DIR));
    return QStringLiteral(CORVANE_RENDER_DIR "/") + name + QStringLiteral(".png");
}

inline void keepRender(const QImage& image, const QString& name) {
    image.save(renderPath(name));
}

}  // namespace corvane::test
