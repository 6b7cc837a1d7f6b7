#pragma once

#include "design/CorvanePalette.h"
#include "results/StyledRun.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QTextLayout>
#include <memory>

class QPainter;

namespace corvane {

// One line of styled text laid out once, unwrapped (a text with breaks shows its first line), with the
// colours of one palette, and drawn as laid out from the top-left of an area that cuts it at its edges: what
// a one-line RunText draws, without a widget. Never changes once made, so rows showing the same text share
// it.
class ShapedLine {
public:
    ShapedLine(const StyledText& runs, const QFont& font, RGBA CorvanePalette::*defaultInk,
               const CorvanePalette& palette);

    // Natural width and height, in whole points.
    QSize size() const { return size_; }
    const CorvanePalette& palette() const { return palette_; }
    void draw(QPainter& painter, const QRect& area) const;

private:
    void drawText(QPainter& painter, QPointF at) const;

    QTextLayout layout_;
    QSize size_;
    CorvanePalette palette_;
    mutable QImage drawn_; // the whole line at the pixel ratio it was last drawn at
};

// The lines of one list, shared by its rows and chips and kept from one build of the list to the next, so
// that a rebuild after a decision, a move or a filter lays out only texts it has not shown yet. Each build
// forgets the lines the build before it did not use; a new palette forgets them all. Threads: GUI thread.
class ShapedLineCache {
public:
    // Starts a build of the list in a palette.
    void startBuild(const CorvanePalette& palette);
    std::shared_ptr<const ShapedLine> line(const StyledText& runs, const QFont& font,
                                           RGBA CorvanePalette::*defaultInk);
    qsizetype size() const { return lines_.size(); }

private:
    struct Key {
        StyledText runs;
        QString font;
        RGBA CorvanePalette::*ink;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed);
    struct Entry {
        std::shared_ptr<const ShapedLine> line;
        int build = 0; // the last build that used it
    };

    QHash<Key, Entry> lines_;
    CorvanePalette palette_;
    int build_ = 0;
};

} // namespace corvane
