#include "results/RunText.h"

#include "design/CorvaneType.h"
#include "designsystem/PixelGrid.h"
#include "results/ResultBody.h"
#include "results/RunFormats.h"
#include "results/TextBandJob.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QIODevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLine>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace corvane {

namespace {

// Past this many pieces a streamed text is laid out whole again: each piece holds the layout of the text
// that followed it when it was made.
constexpr std::size_t maxPieces = 12;
// Bands of a tall text's drawing, in points, and how many are kept (the panel shows about three).
constexpr qreal bandHeight = 256;
constexpr qsizetype maxBands = 8;
// Unwrapped, a text this wide fits no window: before it is placed its hint is estimated, not laid out.
constexpr qreal roughWidth = 4096;
constexpr qreal noHorizon = std::numeric_limits<qreal>::infinity();
// How far down the text thread draws a text's first bands: the first view of a panel.
constexpr qreal firstBandsBottom = 2 * bandHeight;
// How far the widget lays out a text whose first view the text thread lays out and draws: two lines or so,
// for the estimate of its height and the jobs' check (a kept line needs the one after it); the rest right
// after the frame. Each line shaped here delays the frame.
constexpr qreal firstLinesHorizon = 32;
bool drawsOnTextThread = true;

// How many leading UTF-16 positions two styled texts share, text and attributes alike.
qsizetype sharedPrefix(const StyledText& a, const StyledText& b) {
    qsizetype shared = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i]) {
            shared += a[i].text.size();
            continue;
        }
        StyledRun left = a[i], right = b[i];
        left.text.clear();
        right.text.clear();
        if (left == right) {
            const QString& x = a[i].text;
            const QString& y = b[i].text;
            qsizetype k = 0;
            while (k < x.size() && k < y.size() && x[k] == y[k])
                ++k;
            shared += k;
        }
        break;
    }
    return shared;
}

} // namespace

RunText::RunText(QWidget* parent) : QWidget(parent), font_(CorvaneType::font(CorvaneType::body)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

RunText::RunText(StyledText runs, QFont font, RGBA CorvanePalette::*defaultInk, QWidget* parent)
    : QWidget(parent), runs_(std::move(runs)), font_(std::move(font)), defaultInk_(defaultInk) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    text_ = plainText(runs_);
    text_.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

RunText::~RunText() {
    dropBandJobs();
}

void RunText::invalidate() {
    laid_ = Laid{};
    adoptedBottom_ = 0;
    bands_.clear();
    probes_.clear();
    probedHeights_.clear();
    keptLines_ = 0;
    updateGeometry();
    update();
}

void RunText::setRuns(StyledText runs) {
    if (runs == runs_)
        return;
    StyledText previous = std::move(runs_);
    runs_ = std::move(runs);
    text_ = plainText(runs_);
    text_.replace(QLatin1Char('\n'), QChar::LineSeparator);
    probes_.clear();
    probedHeights_.clear();
    anchor_ = std::min(anchor_, text_.size());
    cursor_ = std::min(cursor_, text_.size());
    const qreal oldHeight = laid_.height;
    if (relayoutTail(previous)) {
        // Only the relaid lines (and whatever the old text covered below them) need painting.
        const qreal top = laid_.pieces.back().layout->lineAt(0).y();
        dropBands(top);
        updateGeometry();
        update(QRect(0, int(top), width(), int(std::ceil(std::max(oldHeight, laid_.height) - top)) + 1));
        return;
    }
    invalidate();
}

void RunText::setPlain(const QString& text) {
    setRuns({StyledRun::plain(text)});
}

void RunText::setTextFont(const QFont& font) {
    font_ = font;
    invalidate();
}

void RunText::setDefaultInk(RGBA CorvanePalette::*role) {
    defaultInk_ = role;
    invalidate();
}

void RunText::setLineSpacing(qreal spacing) {
    lineSpacing_ = spacing;
    invalidate();
}

void RunText::setSingleLine(bool singleLine) {
    singleLine_ = singleLine;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(!singleLine);
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    invalidate();
}

void RunText::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    invalidate();
}

void RunText::setLayoutHorizon(std::optional<qreal> horizon) {
    horizon_ = horizon; // the lines laid already stay; a paint that reaches past them lays out the rest
}

int RunText::laidLineCount() const {
    int lines = 0;
    for (const Piece& piece : laid_.pieces)
        lines += piece.lineCount;
    return lines;
}

void RunText::setSpoken(const QString& spoken) {
    setAccessibleName(spoken);
}

void RunText::setSelectable(bool selectable) {
    selectable_ = selectable;
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    if (selectable)
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
    select(0, 0);
}

void RunText::select(qsizetype from, qsizetype to) {
    anchor_ = std::clamp<qsizetype>(from, 0, text_.size());
    cursor_ = std::clamp<qsizetype>(to, 0, text_.size());
    bands_.clear();
    update();
}

QString RunText::selectedText() const {
    const qsizetype from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    return text().mid(from, to - from);
}

void RunText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ParentChange)
        update(); // another holder may paint with another palette; the lines stay as they are
    QWidget::changeEvent(event);
}

QList<QTextLayout::FormatRange> RunText::formatsFrom(qsizetype offset, qsizetype length) const {
    return runFormats(runs_, ResultBody::themeOf(this).palette, defaultInk_, offset, length);
}

QCache<QByteArray, RunText::Laid>& RunText::sharedLayouts() {
    static QCache<QByteArray, Laid>* const cache = [] {
        auto* made = new QCache<QByteArray, Laid>(256);
        qAddPostRoutine([] { sharedLayouts().clear(); });
        return made;
    }();
    return *cache;
}

QByteArray RunText::sharedKey(qreal width, qreal horizon) const {
    constexpr qsizetype sharedChars = 160;
    if (text_.size() > sharedChars)
        return {};
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << text_ << font_.key() << width << horizon << lineSpacing_ << singleLine_ << int(alignment_);
    for (const QTextLayout::FormatRange& range : formatsFrom(0))
        out << range.start << range.length << range.format;
    return key;
}

void RunText::layOutFrom(Laid& laid, qsizetype offset, qreal y, qreal width, qreal horizon) const {
    // A short text laid out from its start the same way elsewhere takes that layout.
    const QByteArray key =
        offset == 0 && laid.pieces.empty() && y == 0 ? sharedKey(width, horizon) : QByteArray();
    if (!key.isEmpty()) {
        if (const Laid* shared = sharedLayouts().object(key)) {
            laid = *shared;
            laid.pieces.front().serial = ++layouts_;
            return;
        }
    }
    layOutOnce(laid, offset, y, width, horizon);
    if (!key.isEmpty())
        sharedLayouts().insert(key, new Laid(laid));
}

void RunText::layOutOnce(Laid& laid, qsizetype offset, qreal y, qreal width, qreal horizon) const {
    Piece piece;
    piece.offset = offset;
    piece.serial = ++layouts_;
    // Setting a layout up (scripts, break opportunities, formats) costs for every character it holds: one
    // that stops a few lines down is made over a stretch of the text long enough for them, and keeps only the
    // lines that end well inside it (where a line breaks depends on the word after it).
    constexpr qsizetype stretchChars = 512, stretchMargin = TextBandJob::stretchMargin;
    const bool stretched = horizon <= firstLinesHorizon && text_.size() - offset > stretchChars;
    const qsizetype length = stretched ? stretchChars : text_.size() - offset;
    piece.layout = std::make_shared<QTextLayout>(text_.mid(offset, length), font_);
    piece.layout->setCacheEnabled(true);
    QTextOption option;
    option.setAlignment(alignment_);
    option.setWrapMode(singleLine_ ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    piece.layout->setTextOption(option);
    piece.layout->setFormats(formatsFrom(offset, length));
    piece.layout->beginLayout();
    const qreal top = y;
    qreal natural = 0;
    qsizetype end = offset;
    bool stopped = false;
    // Items are shaped when the first line that reaches them asks: lines left for later cost nothing yet.
    for (QTextLine line = piece.layout->createLine(); line.isValid(); line = piece.layout->createLine()) {
        line.setLineWidth(singleLine_ ? qreal(QWIDGETSIZE_MAX) : width);
        if (stretched && line.textStart() + line.textLength() > length - stretchMargin) {
            stopped = true;
            break;
        }
        line.setPosition(QPointF(0, y));
        natural = std::max(natural, line.naturalTextWidth());
        y += line.height() + lineSpacing_;
        ++piece.lineCount;
        end = offset + line.textStart() + line.textLength();
        if (singleLine_)
            break;
        if (y > horizon && end < text_.size()) {
            stopped = true;
            break;
        }
    }
    piece.layout->endLayout();
    if (stretched && piece.lineCount == 0) // a first line of most of the stretch: the whole text, then
        return layOutOnce(laid, offset, top, width, std::nextafter(firstLinesHorizon, noHorizon));
    // The widest unwrapped line; for a tail this only covers the tail, which is close enough for a hint.
    natural = singleLine_ ? natural : piece.layout->maximumWidth();
    laid.naturalWidth = offset == 0 ? natural : std::max(laid.naturalWidth, natural);
    laid.naturalCovers =
        !stopped && (offset == 0 || (laid.naturalCovers && text_[offset - 1] == QChar::LineSeparator));
    laid.width = width;
    laid.whole = !stopped;
    laid.end = end;
    laid.restTop = y;
    if (text_.isEmpty() || piece.lineCount == 0) {
        laid.height = std::max(QFontMetricsF(font_).height(), top);
    } else if (!stopped) {
        laid.height = y - lineSpacing_;
    } else {
        // The rest at the laid lines' average characters and height per line (they start at 0).
        int lines = piece.lineCount;
        for (const Piece& before : laid.pieces)
            lines += before.lineCount;
        const qreal rest = std::ceil(qreal(text_.size() - end) * lines / qreal(end));
        laid.height = y + rest * (y / lines) - lineSpacing_;
    }
    laid.pieces.push_back(std::move(piece));
}

void RunText::finishLayout(bool repaint) {
    if (!laid_.valid() || laid_.whole)
        return;
    const qreal top = laid_.restTop;
    const qreal estimated = laid_.height;
    layOutRest(noHorizon);
    // Heights measured at other widths before this were estimates too.
    for (auto probe = probes_.begin(); probe != probes_.end();) {
        if (probe->laid.whole) {
            ++probe;
            continue;
        }
        probedHeights_.remove(int(probe->laid.width));
        probe = probes_.erase(probe);
    }
    if (repaint)
        update(QRect(0, int(top), width(), int(std::ceil(std::max(estimated, laid_.height) - top)) + 1));
}

void RunText::layOutRest(qreal horizon) {
    const qreal top = laid_.restTop;
    const qreal estimated = laid_.height;
    layOutFrom(laid_, laid_.end, top, laid_.width, horizon);
    dropBands(std::max(top, adoptedBottom_)); // the text thread drew its rows from these same lines
    if (laid_.height != estimated)
        updateGeometry();
}

void RunText::finishLater() {
    // Posted from a paint, so that it runs after the frame: work posted while a window is being built
    // would run before its repaint, which is posted at a lower priority.
    if (finishQueued_)
        return;
    finishQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            finishQueued_ = false;
            finishLayout(true);
        },
        Qt::QueuedConnection);
}

bool RunText::relayoutTail(const StyledText& previous) {
    keptLines_ = 0;
    if (!laid_.valid() || singleLine_ || laid_.pieces.size() >= maxPieces || !text_.isSimpleText() ||
        !(laidPalette_ == ResultBody::themeOf(this).palette))
        return false;
    const qsizetype stable = sharedPrefix(previous, runs_);
    // A line is kept when the line after it still ends inside the shared start: its break, which depends on
    // the word that follows it, cannot change.
    struct LineRef {
        std::size_t piece;
        int line;
        qsizetype end;
        qreal y;
    };
    std::vector<LineRef> lines;
    for (std::size_t p = 0; p < laid_.pieces.size(); ++p) {
        const Piece& piece = laid_.pieces[p];
        for (int i = 0; i < piece.lineCount; ++i) {
            const QTextLine line = piece.layout->lineAt(i);
            lines.push_back({p, i, piece.offset + line.textStart() + line.textLength(), line.y()});
        }
    }
    int kept = 0;
    while (kept + 1 < int(lines.size()) && lines[kept + 1].end <= stable)
        ++kept;
    if (kept == 0)
        return false;
    const LineRef& last = lines[kept - 1];
    laid_.pieces.resize(last.piece + 1);
    laid_.pieces.back().lineCount = last.line + 1;
    keptLines_ = kept;
    adoptedBottom_ = 0;
    // Whole: a text that changes while it shows may scroll to a place that its height decides.
    layOutFrom(laid_, last.end, lines[kept].y, laid_.width, noHorizon);
    return true;
}

const RunText::Laid& RunText::laidOut(qreal width) const {
    if (singleLine_) // one unbounded line whatever the width: the size hint's layout is the one painted
        width = QWIDGETSIZE_MAX;
    const CorvanePalette& palette = ResultBody::themeOf(this).palette;
    if (laid_.valid() && laid_.width == width && laidPalette_ == palette)
        return laid_;
    bands_.clear();
    if (laidPalette_ == palette && unwrappedAt(laid_.width) && unwrappedAt(width)) {
        // Neither width wraps a line: the same lines, and left-aligned lines do not move with the width.
        adoptedBottom_ = 0;
        dropBandJobs();
        laid_.width = width;
        return laid_;
    }
    const auto probe = std::find_if(probes_.begin(), probes_.end(), [&](const Probe& p) {
        return p.laid.width == width && p.palette == palette;
    });
    if (probe != probes_.end()) {
        // Measured at this width already: the old lines become a probe in its place.
        adoptedBottom_ = 0;
        Laid previous = std::exchange(laid_, std::move(probe->laid));
        if (previous.valid() && laidPalette_ == palette)
            *probe = Probe{std::move(previous), palette};
        else
            probes_.erase(probe);
        laidPalette_ = palette;
        return laid_;
    }
    laid_ = Laid{};
    laidPalette_ = palette;
    adoptedBottom_ = 0;
    const bool drawnThere = textThreadMayDraw() && horizon_;
    layOutFrom(laid_, 0, 0, width,
               drawnThere ? std::min(*horizon_, firstLinesHorizon) : horizon_.value_or(noHorizon));
    startBandJob();
    return laid_;
}

bool RunText::unwrappedAt(qreal width) const {
    const Qt::Alignment moving = Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;
    return laid_.valid() && laid_.whole && laid_.naturalCovers && width >= laid_.naturalWidth &&
           !(alignment_ & moving);
}

void RunText::setDrawsOnTextThread(bool draws) {
    drawsOnTextThread = draws;
}

bool RunText::textThreadMayDraw() const {
    return drawsOnTextThread && !singleLine_ && anchor_ == cursor_; // the jobs draw no selection
}

void RunText::startBandJob() const {
    dropBandJobs();
    if (!textThreadMayDraw() || laid_.pieces.size() != 1 || laid_.height < 2 * bandHeight)
        return;
    const Piece& piece = laid_.pieces.front();
    TextBandJob::Input input;
    input.horizon = std::min(horizon_.value_or(noHorizon), firstBandsBottom);
    for (int i = 0; i < piece.lineCount; ++i) {
        const QTextLine line = piece.layout->lineAt(i);
        if (line.y() > firstBandsBottom)
            break;
        input.lines.push_back({line.textStart(), line.textLength(), line.y()});
    }
    input.runs = runs_;
    input.text = text_;
    input.font = font_;
    input.palette = laidPalette_;
    input.defaultInk = defaultInk_;
    input.option = piece.layout->textOption();
    input.width = laid_.width;
    input.lineSpacing = lineSpacing_;
    input.scale = devicePixelRatioF();
    input.bandHeight = bandHeight;
    for (int band = 0; band * bandHeight < input.horizon; ++band) {
        TextBandJob::Input one = input;
        one.band = band;
        bandJobs_.push_back(TextBandJob::start(std::move(one)));
    }
    bandJobSerial_ = piece.serial;
}

void RunText::dropBandJobs() const {
    for (const std::shared_ptr<TextBandJob>& job : bandJobs_)
        job->drop();
    bandJobs_.clear();
}

void RunText::adoptBands(qreal scale) const {
    if (bandJobs_.empty())
        return;
    const std::vector<std::shared_ptr<TextBandJob>> jobs = std::exchange(bandJobs_, {});
    const TextBandJob::Input& input = jobs.front()->input();
    // Drawn for the lines, width, colours and pixels painted now, or not used. Lines laid out after the jobs
    // started lie below what they drew, and lines laid out again replace the start's piece or shorten it.
    const bool current = !laid_.pieces.empty() && laid_.pieces.front().serial == bandJobSerial_ &&
                         laid_.pieces.front().lineCount >= int(input.lines.size()) &&
                         laid_.width == width() && input.width == width() && input.scale == scale &&
                         anchor_ == cursor_ && laidPalette_ == input.palette;
    for (const std::shared_ptr<TextBandJob>& job : jobs) {
        if (!current) {
            job->drop();
            continue;
        }
        std::optional<TextBandJob::Band> band = job->take();
        if (!band)
            continue;
        adoptedBottom_ = std::max(adoptedBottom_, band->bottom);
        if (!bands_.contains(band->index))
            bands_.insert(band->index, Band{std::move(band->image), band->top, band->bottom});
    }
}

bool RunText::bandsHold(const QRectF& area) const {
    for (int index = std::max(0, int(area.top() / bandHeight)); index * bandHeight <= area.bottom();
         ++index) {
        const auto band = bands_.constFind(index);
        if (band == bands_.cend() || band->top > std::max(area.top(), index * bandHeight) ||
            band->bottom < std::min(area.bottom(), (index + 1) * bandHeight))
            return false;
    }
    return true;
}

int RunText::heightForWidth(int width) const {
    if (laid_.valid() && laid_.width == width)
        return int(std::ceil(laid_.height));
    if (laid_.valid() && laid_.naturalCovers && width >= laid_.naturalWidth) {
        // Wide enough for every line unwrapped (layouts ask this for their size hints): one line per
        // explicit break, no need to lay the text out again.
        return int(std::ceil(unwrappedHeight(text_.count(QChar::LineSeparator) + 1)));
    }
    if (!laid_.valid()) {
        // A layout asking the rough hint's own height, at its width, is answered without shaping.
        if (const std::optional<QSize> rough = roughHint(); rough && width >= rough->width())
            return rough->height();
        return int(std::ceil(laidOut(width).height));
    }
    if (width == this->width())
        return int(std::ceil(laidOut(width).height));
    // A layout asking about another width than the one painted: measure it aside, keep the lines.
    if (const auto known = probedHeights_.constFind(width); known != probedHeights_.cend())
        return *known;
    Laid probe;
    layOutFrom(probe, 0, 0, width, horizon_.value_or(noHorizon));
    const int height = int(std::ceil(probe.height));
    probedHeights_.insert(width, height);
    if (probes_.size() >= maxProbes)
        probes_.erase(probes_.begin());
    probes_.push_back({std::move(probe), ResultBody::themeOf(this).palette});
    return height;
}

std::optional<QSize> RunText::roughHint() const {
    if (singleLine_)
        return std::nullopt;
    qsizetype longest = 0, lines = 1, start = 0;
    for (qsizetype i = 0; i <= text_.size(); ++i) {
        if (i == text_.size() || text_[i] == QChar::LineSeparator) {
            longest = std::max(longest, i - start);
            start = i + 1;
            lines += i < text_.size();
        }
    }
    const QFontMetricsF metrics(font_);
    const qreal width = longest * metrics.averageCharWidth();
    if (width < roughWidth)
        return std::nullopt;
    return QSize(int(std::ceil(width)), int(std::ceil(unwrappedHeight(lines))));
}

qreal RunText::unwrappedHeight(qsizetype lines) const {
    const QFontMetricsF metrics(font_);
    return lines * std::ceil(metrics.ascent() + metrics.descent()) + (lines - 1) * lineSpacing_;
}

QSize RunText::sizeHint() const {
    // The ideal size: the text on as few lines as its explicit breaks allow.
    if (!laid_.valid()) {
        if (const std::optional<QSize> rough = roughHint())
            return *rough;
        laidOut(singleLine_ || width() <= 0 ? qreal(QWIDGETSIZE_MAX) : qreal(width()));
    }
    // Its height is the one at the width laid out last: layouts ask heightForWidth for the real one, and a
    // hint must not lay a long text out again.
    return {int(std::ceil(laid_.naturalWidth)), int(std::ceil(laid_.height))};
}

QSize RunText::minimumSizeHint() const {
    return {0, singleLine_ ? sizeHint().height() : 0};
}

void RunText::drawLines(QPainter& painter, const QRectF& area) const {
    const qsizetype from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
    const QColor selection = toQColor(laidPalette_.selectionIdle);
    for (const Piece& piece : laid_.pieces) {
        for (int i = 0; i < piece.lineCount; ++i) {
            const QTextLine line = piece.layout->lineAt(i);
            if (line.y() > area.bottom())
                return;
            if (line.y() + line.height() < area.top())
                continue;
            const qsizetype start = piece.offset + line.textStart();
            const qsizetype end = start + line.textLength();
            if (from < to && from < end && to > start) {
                const qreal x1 = line.cursorToX(int(std::max(from, start) - piece.offset));
                const qreal x2 = line.cursorToX(int(std::min(to, end) - piece.offset));
                painter.fillRect(QRectF(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height()),
                                 selection);
            }
            line.draw(&painter, QPointF(0, 0));
        }
    }
}

void RunText::dropBands(qreal fromY) const {
    for (auto band = bands_.begin(); band != bands_.end();) {
        if (band->top >= fromY && band->bottom > band->top) {
            band = bands_.erase(band);
            continue;
        }
        band->bottom = std::max(band->top, std::min(band->bottom, fromY)); // the rows above stay
        ++band;
    }
}

void RunText::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    laidOut(width());
    const QRectF exposed = event->rect();
    const std::optional<qreal> pixelScale = wholePixelScale(painter);
    const bool banded = !singleLine_ && laid_.height >= 2 * bandHeight && pixelScale;
    if (banded) {
        // A tall text is drawn once into bands of the device's resolution and then copied: a frame that
        // does not change the text costs a copy of what it exposes, not its glyphs.
        if (*pixelScale != bandScale_) {
            bands_.clear();
            bandScale_ = *pixelScale;
        }
        adoptBands(*pixelScale);
    } else {
        dropBandJobs();
    }
    // Shown past the lines laid out and not drawn on the text thread: laid out down to the horizon, or whole
    // when shown past that too (a render of the whole text).
    if (!laid_.whole && exposed.bottom() >= laid_.restTop && !(banded && bandsHold(exposed))) {
        if (horizon_ && *horizon_ >= laid_.restTop && laid_.pieces.size() + 1 < maxPieces)
            layOutRest(*horizon_);
        if (!laid_.whole && exposed.bottom() >= laid_.restTop)
            finishLayout(false);
    }
    if (!laid_.whole)
        finishLater();
    if (singleLine_)
        painter.setClipRect(rect()); // a row cut to one line: the end is clipped
    if (!banded) {
        drawLines(painter, exposed);
        return;
    }
    const qreal scale = *pixelScale;
    const int first = std::max(0, int(exposed.top() / bandHeight));
    const int last = int(std::min(exposed.bottom(), laid_.height) / bandHeight);
    for (int index = first; index <= last; ++index) {
        const QRectF target = QRectF(0, index * bandHeight, width(), bandHeight).intersected(exposed);
        if (target.isEmpty())
            continue;
        auto band = bands_.find(index);
        if (band == bands_.end()) {
            if (bands_.size() >= maxBands) // forget the band farthest from this one
                bands_.erase(bands_.firstKey() < first ? bands_.begin() : std::prev(bands_.end()));
            QImage image(QSize(int(std::ceil(width() * scale)), int(std::ceil(bandHeight * scale))),
                         QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(scale);
            band = bands_.insert(index, Band{std::move(image), target.top(), target.top()});
        }
        drawBand(*band, index, target.top(), target.bottom());
        painter.drawImage(
            target, band->image,
            QRectF((target.topLeft() - QPointF(0, index * bandHeight)) * scale, target.size() * scale));
    }
}

void RunText::drawBand(Band& band, int index, qreal top, qreal bottom) const {
    // Only what is exposed is drawn: the first frame of a tall text draws the lines it shows, and later
    // frames add the rows they expose next to those drawn. Each row is drawn once, over transparent
    // pixels, so a band drawn in parts holds the pixels of one drawn whole.
    QList<std::pair<qreal, qreal>> spans;
    if (band.top == band.bottom)
        spans.append({top, bottom});
    if (band.top != band.bottom && top < band.top)
        spans.append({top, band.top});
    if (band.top != band.bottom && bottom > band.bottom)
        spans.append({band.bottom, bottom});
    if (spans.isEmpty())
        return;
    QPainter painter(&band.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(0, -index * bandHeight);
    for (const auto& [from, to] : spans) {
        const QRectF rows(0, from, width(), to - from);
        painter.setClipRect(rows);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rows, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawLines(painter, rows);
    }
    band.top = std::min(band.top, top);
    band.bottom = std::max(band.bottom, bottom);
}

qsizetype RunText::positionAt(QPointF point) {
    const Laid& laid = laidOut(width());
    if (!laid.whole && point.y() >= laid.restTop)
        finishLayout(true);
    for (auto piece = laid.pieces.rbegin(); piece != laid.pieces.rend(); ++piece) {
        for (int i = piece->lineCount - 1; i >= 0; --i) {
            const QTextLine line = piece->layout->lineAt(i);
            if (line.y() <= point.y() || (piece + 1 == laid.pieces.rend() && i == 0))
                return piece->offset + line.xToCursor(point.x());
        }
    }
    return 0;
}

void RunText::mousePressEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const qsizetype at = positionAt(event->position());
    select(at, at);
}

void RunText::mouseMoveEvent(QMouseEvent* event) {
    if (!selectable_ || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    select(anchor_, positionAt(event->position()));
}

void RunText::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!selectable_ || event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    const qsizetype at = positionAt(event->position());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text_);
    words.setPosition(at);
    qsizetype start = words.isAtBoundary() ? at : words.toPreviousBoundary();
    words.setPosition(at);
    qsizetype end = words.toNextBoundary();
    select(std::max<qsizetype>(start, 0), end < 0 ? text_.size() : end);
}

void RunText::keyPressEvent(QKeyEvent* event) {
    if (selectable_ && event->matches(QKeySequence::Copy) && anchor_ != cursor_) {
        QGuiApplication::clipboard()->setText(selectedText());
        return;
    }
    if (selectable_ && event->matches(QKeySequence::SelectAll)) {
        select(0, text_.size());
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace corvane
