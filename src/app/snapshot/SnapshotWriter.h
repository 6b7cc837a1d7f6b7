#pragma once

#include "design/ThemeEnvironment.h"

#include <QDir>
#include <QImage>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// Turns one view into one PNG file of the run's folder and counts the files written. The view is built by
// the given function from the snapshot environment (static backdrop, reduced motion, a frozen clock; the
// function chooses the palette), put on the wallpaper, framed to the given size or padded by 24 pt, and
// rendered at two pixels per point. One writer per run, shared by every render step. GUI thread only.
class SnapshotWriter {
public:
    using Content = std::function<std::unique_ptr<QWidget>(const ThemeEnvironment& environment)>;

    static constexpr double padding = 24;
    static constexpr double scale = 2;

    explicit SnapshotWriter(QDir directory) : m_directory(std::move(directory)) {}

    // Writes <name>.png (replacing a file of that name). Throws CorvaneError::storageFailed with
    // "could not render <name>" when no image comes out, or with the write error; the count is raised
    // only after a successful write.
    void save(const QString& name, bool dark, std::optional<QSizeF> size, const Content& content);

    int count() const { return m_count; }
    const QDir& directory() const { return m_directory; }

    // The environment every snapshot view is drawn in.
    static ThemeEnvironment environment();
    // The wrapped view at two pixels per point: the size given, or the content's own size plus the padding.
    static QImage render(QWidget& content, bool dark, std::optional<QSizeF> size);

private:
    QDir m_directory;
    int m_count = 0;
};

} // namespace corvane
