#pragma once

#include "results/ResultStage.h"

#include <QStringList>
#include <optional>

namespace corvane {

// The wide rewrite body's decisions: the two columns' paragraphs, progress while streaming, pairing and the
// columns' height.
struct RewritePlan {
    QStringList sourceParagraphs;
    QStringList resultParagraphs;
    qsizetype finished = 0;
    bool pairs = false; // ready, with as many paragraphs on both sides: hover highlights both
    qreal columnHeight = 220;
    std::optional<QString> progressLabel; // "Paragraphe 2 sur 3", until ready
    double progressRatio = 0;             // of the bar, capped at 1
    qsizetype placeholderBlocks = 0;      // until ready, at least one
    bool caretOnLast = false;             // the last result paragraph is being written

    static RewritePlan make(const QString& source, const QString& result, ResultStage stage,
                            qreal maxGlassHeight);

    // Whether hovering this paragraph moves the paragraph that the listening link reads.
    bool hoverFocuses(bool isResult) const { return isResult || pairs; }
    bool isHighlighted(qsizetype index, const std::optional<qsizetype>& hovered) const {
        return pairs && hovered == index;
    }
};

// The hovered paragraph, shared by both columns. An exit only clears the paragraph it leaves, so an entry
// reported before the previous exit wins.
struct ParagraphHover {
    std::optional<qsizetype> hovered;

    void enter(qsizetype index) { hovered = index; }
    void leave(qsizetype index) {
        if (hovered == index)
            hovered.reset();
    }
};

// The listening link of the result column; none when it is absent.
std::optional<QString> listenLinkText(bool canRead, ResultStage stage, qsizetype resultParagraphs,
                                      bool isPlaying);

} // namespace corvane
