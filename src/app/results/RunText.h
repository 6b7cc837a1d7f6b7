#pragma once

#include "design/CorvanePalette.h"
#include "results/StyledRun.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QTextLayout>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class TextBandJob;

// A styled text laid out once per width with QTextLayout and painted as is: every run keeps its text, its
// colours, its line and its weight; the text wraps at the widget's width (or is cut to one line) and grows
// vertically to its full height. Colours come from the palette of the body that holds it. When a spoken
// form is given the text is read as that one label.
//
// Long texts stay cheap: a paint draws only the lines it exposes, new runs that keep the start of the text
// (a streamed draft) lay out again only from the first line they can change, and a text given a layout
// horizon (one in a view of bounded height) is first laid out at a width only down to it, the rest right
// after the frame that first shows it, its height estimated until then. A selectable text selects with the
// mouse (a double click takes a word), copies and selects all from the keyboard.
// Threads: GUI thread. The first view of a tall text may be laid out and drawn by TextBandJob on the text
// threads, from copies; only the band images it hands back cross over.
class RunText : public QWidget {
    Q_OBJECT
public:
    explicit RunText(QWidget* parent = nullptr);
    RunText(StyledText runs, QFont font, RGBA CorvanePalette::*defaultInk, QWidget* parent = nullptr);
    ~RunText() override;

    void setRuns(StyledText runs);
    const StyledText& runs() const { return runs_; }
    QString text() const { return plainText(runs_); }
    // One text in one colour.
    void setPlain(const QString& text);
    void setTextFont(const QFont& font);
    // The colour of runs without a foreground of their own.
    void setDefaultInk(RGBA CorvanePalette::*role);
    // Extra space between lines, in points.
    void setLineSpacing(qreal spacing);
    // One line, cut at the widget's width.
    void setSingleLine(bool singleLine);
    void setSpoken(const QString& spoken);
    // How lines sit within the width (leading by default).
    void setAlignment(Qt::Alignment alignment);

    void setSelectable(bool selectable);
    bool isSelectable() const { return selectable_; }
    // The selected characters, in UTF-16 positions of text(); empty when nothing is selected.
    QString selectedText() const;
    void select(qsizetype from, qsizetype to);

    // When the text is first laid out at a width, lines that start below this height (in the widget) are
    // laid out on the turn of the event loop after it first paints rather than at once: what shows first
    // is ready sooner, and the height counts the rest at the laid lines' average until then. Changed runs
    // lay out whole. None by default: every line at once.
    void setLayoutHorizon(std::optional<qreal> horizon);

    // How many lines the last layout kept from the one before it (0 after a full layout). For tests.
    int keptLineCount() const { return keptLines_; }
    // How many lines are laid out at the width painted, and whether they are all of the text. For tests.
    int laidLineCount() const;
    bool isLaidOutWhole() const { return laid_.valid() && laid_.whole; }

    // Whether tall texts draw their first bands on the text thread (TextBandJob); on by default. For tests.
    static void setDrawsOnTextThread(bool draws);
    // Forgets the layouts short texts share, and how many there are. For tests.
    static void clearSharedLayouts() { sharedLayouts().clear(); }
    static int sharedLayoutCount() { return int(sharedLayouts().count()); }

    bool hasHeightForWidth() const override { return !singleLine_; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A run of consecutive lines of the text, laid out by one QTextLayout over the text from `offset` on.
    // Lines carry their final position, so every piece draws at the widget's origin.
    struct Piece {
        // Shared by the widgets that show a short text alike: never changed once laid out.
        std::shared_ptr<QTextLayout> layout;
        qsizetype offset = 0; // in the whole text
        int lineCount = 0;    // lines of `layout` that belong to the text (the rest were laid out again)
        int serial = 0;       // which layout this is, of those the widget made
    };
    struct Laid {
        std::vector<Piece> pieces;
        qreal width = -1;
        qreal height = 0;
        qreal naturalWidth = 0;
        // Whether naturalWidth is at least the widest unwrapped line: a tail laid out from a wrapped line
        // measures only its own part of that paragraph.
        bool naturalCovers = false;
        // False when the lines stop at the horizon: `height` then adds an estimate of the rest, which
        // starts at `end` in the text and at `restTop` in the widget.
        bool whole = true;
        qsizetype end = 0;
        qreal restTop = 0;
        bool valid() const { return width >= 0; }
    };
    // The layout for a width, built again only when the width, the runs, the font or the palette change.
    const Laid& laidOut(qreal width) const;
    // Whether the laid lines are the ones a layout at `width` makes and draw the same there: a whole text
    // none of whose lines wrap at that width, aligned to the left.
    bool unwrappedAt(qreal width) const;
    // The hint of a text not laid out yet whose paragraphs run far wider than any window, from the font's
    // average advance: shaping a long text only to learn that would cost more than the frame it shows in,
    // and the layout that places it asks its height at the real width anyway. None for other texts.
    std::optional<QSize> roughHint() const;
    // The height of `lines` lines that do not wrap.
    qreal unwrappedHeight(qsizetype lines) const;
    // Lays out the text from `offset` as the lines below `y`, stopping past `horizon`.
    void layOutFrom(Laid& laid, qsizetype offset, qreal y, qreal width, qreal horizon) const;
    // What a short text's whole layout depends on; empty for a text too long to share its layout.
    QByteArray sharedKey(qreal width, qreal horizon) const;
    void layOutOnce(Laid& laid, qsizetype offset, qreal y, qreal width, qreal horizon) const;
    // Short texts laid out from their start, shared by the widgets that show the same text in the same look
    // at the same width: a result body makes its labels and titles anew with every result. Emptied before the
    // application ends, as layouts hold on to font engines. GUI thread only.
    static QCache<QByteArray, Laid>& sharedLayouts();
    // Lays out the lines a horizon left for later: at once, or on the next turn of the event loop.
    void finishLayout(bool repaint);
    void finishLater();
    // Lays out the lines left for later down to `horizon`, below the laid lines.
    void layOutRest(qreal horizon);
    // Keeps the lines that the new text leaves unchanged and lays out the rest; false when none can be kept.
    bool relayoutTail(const StyledText& previous);
    QList<QTextLayout::FormatRange> formatsFrom(qsizetype offset, qsizetype length = -1) const;
    qsizetype positionAt(QPointF point);
    void drawLines(QPainter& painter, const QRectF& area) const;
    // A band of a tall text's drawing at the device's resolution, drawn from `top` to `bottom` (in the
    // widget; rows on whole points).
    struct Band {
        QImage image;
        qreal top = 0;
        qreal bottom = 0;
    };
    // Draws the rows from `top` to `bottom` into the band where it has not drawn them yet.
    void drawBand(Band& band, int index, qreal top, qreal bottom) const;
    // Has the first bands of a tall text just laid out from its start drawn on the text thread, and takes
    // them when they were drawn for what is painted.
    void startBandJob() const;
    // Whether the text thread may draw this text's bands: a wrapped text with nothing selected.
    bool textThreadMayDraw() const;
    void adoptBands(qreal scale) const;
    void dropBandJobs() const;
    // Whether the drawn bands hold every row of `area`.
    bool bandsHold(const QRectF& area) const;
    // Forgets the drawn rows below a height.
    void dropBands(qreal fromY) const;
    void invalidate();

    StyledText runs_;
    QString text_; // the runs joined, line breaks as line separators
    QFont font_;
    RGBA CorvanePalette::*defaultInk_ = &CorvanePalette::textPrimary;
    qreal lineSpacing_ = 0;
    bool singleLine_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeading;
    bool selectable_ = false;
    qsizetype anchor_ = 0;
    qsizetype cursor_ = 0;
    int keptLines_ = 0;
    std::optional<qreal> horizon_;
    bool finishQueued_ = false;
    mutable Laid laid_;
    mutable CorvanePalette laidPalette_;
    // Layouts at other widths than the one painted (a layout measures before it resizes): the newest few are
    // kept whole, so the width the widget then gets is not laid out again.
    struct Probe {
        Laid laid;
        CorvanePalette palette;
    };
    static constexpr std::size_t maxProbes = 2;
    mutable std::vector<Probe> probes_;
    mutable QHash<int, int> probedHeights_; // heights at other widths than the one laid out
    mutable QMap<int, Band> bands_;         // drawn bands of a tall text, by index from the top
    mutable qreal bandScale_ = 0;
    mutable int layouts_ = 0; // serials given to pieces so far
    mutable std::vector<std::shared_ptr<TextBandJob>> bandJobs_;
    mutable int bandJobSerial_ = 0;
    mutable qreal adoptedBottom_ = 0; // rows above this were drawn on the text thread
};

} // namespace corvane
