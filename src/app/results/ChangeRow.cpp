#include "results/ChangeRow.h"

#include "design/CorvaneType.h"
#include "design/SymbolIcon.h"
#include "results/DiffRendering.h"
#include "results/ResultBody.h"
#include "results/ResultParts.h"
#include "results/ResultWording.h"

#include <QPainter>

namespace corvane {

namespace {

// The look of a 24 × 24 tile: a rounded fill with a symbol.
struct TileLook {
    const char16_t* symbol;
    Role ink;
    Role fill;
};

void paintTile(QWidget* tile, const TileLook& look, bool isDown) {
    const CorvanePalette& palette = ResultBody::themeOf(tile).palette;
    QPainter painter(tile);
    painter.save();
    if (isDown)
        painter.setOpacity(0.9); // the shape only: the symbol stays as it is
    paintShape(painter, tile->rect(), 8, toQColor(palette.*look.fill), std::nullopt, 1);
    painter.restore();
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paint(painter, QStringView(look.symbol), QRectF(tile->rect()).center(), 10, FontWeight::heavy,
                      toQColor(palette.*look.ink));
}

// A pending change's Ignorer or Accepter tile.
class TileButton final : public QAbstractButton {
public:
    TileButton(TileLook look, const QString& name, QWidget* parent) : QAbstractButton(parent), look_(look) {
        setFixedSize(ChangeRowLayout::tileSide, ChangeRowLayout::tileSide);
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintTile(this, look_, isDown()); }

private:
    TileLook look_;
};

// A decided change's mark, read as its decision.
class TileMark final : public QWidget {
public:
    TileMark(TileLook look, const QString& name, QWidget* parent) : QWidget(parent), look_(look) {
        setFixedSize(ChangeRowLayout::tileSide, ChangeRowLayout::tileSide);
        setAccessibleName(name);
    }

protected:
    void paintEvent(QPaintEvent*) override { paintTile(this, look_, false); }

private:
    TileLook look_;
};

const QFont& changeFont() {
    static const QFont font = CorvaneType::font(13.5, FontWeight::semibold);
    return font;
}

const QFont& captionFont() {
    static const QFont font = CorvaneType::font(11.5, FontWeight::regular);
    return font;
}

} // namespace

ChangeRow::ChangeRow(const ReviewedChange& change, bool isCurrent, ShapedLineCache& lines, QWidget* parent)
    : QAbstractButton(parent), id_(change.item.id), isCurrent_(isCurrent),
      changeRuns_(DiffRendering::changeLine(change.item.wrong, change.item.right)) {
    if (const std::optional<QString> subtitle = change.subtitle())
        captionRuns_ = StyledText{StyledRun::plain(*subtitle)};
    change_ = lines.line(changeRuns_, changeFont(), &CorvanePalette::textPrimary);
    if (captionRuns_)
        caption_ = lines.line(*captionRuns_, captionFont(), &CorvanePalette::textLabel);
    setObjectName(isCurrent ? QStringLiteral("current-row") : QString());
    setAccessibleName(changeLine());
    if (captionRuns_)
        setAccessibleDescription(*caption());
    setCheckable(true);
    setChecked(isCurrent);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    using Decision = CorrectionReview::Decision;
    switch (change.item.decision) {
    case Decision::pending: {
        auto* ignore = new TileButton({u"xmark", &CorvanePalette::textLabel, &CorvanePalette::controlFill},
                                      QStringLiteral("Ignorer"), this);
        auto* accept =
            new TileButton({u"checkmark", &CorvanePalette::inkButtonText, &CorvanePalette::inkButtonFill},
                           QStringLiteral("Accepter"), this);
        connect(ignore, &QAbstractButton::clicked, this, &ChangeRow::ignoreClicked);
        connect(accept, &QAbstractButton::clicked, this, &ChangeRow::acceptClicked);
        tiles_[0] = ignore;
        tiles_[1] = accept;
        tileCount_ = 2;
        break;
    }
    case Decision::accepted:
        tiles_[0] = new TileMark({u"checkmark", &CorvanePalette::successText, &CorvanePalette::insertionFill},
                                 ResultWording::decisionMarkName(change.item.decision), this);
        tileCount_ = 1;
        break;
    case Decision::ignored:
        tiles_[0] = new TileMark({u"xmark", &CorvanePalette::textLabel, &CorvanePalette::trackFill},
                                 ResultWording::decisionMarkName(change.item.decision), this);
        tileCount_ = 1;
        break;
    }
}

ChangeRow::~ChangeRow() = default;

std::optional<QString> ChangeRow::caption() const {
    if (!captionRuns_)
        return std::nullopt;
    return plainText(*captionRuns_);
}

ChangeRowLayout ChangeRow::layoutAt(int width) const {
    return ChangeRowLayout::make(width, change_->size().height(),
                                 caption_ ? std::optional(caption_->size().height()) : std::nullopt,
                                 tileCount_);
}

QSize ChangeRow::sizeHint() const {
    return ChangeRowLayout::idealSize(change_->size(),
                                      caption_ ? std::optional(caption_->size()) : std::nullopt, tileCount_);
}

QSize ChangeRow::minimumSizeHint() const {
    // The texts may be cut to nothing; the tiles always show.
    return {ChangeRowLayout::idealSize({}, std::nullopt, tileCount_).width(), sizeHint().height()};
}

void ChangeRow::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    const ChangeRowLayout layout = layoutAt(width());
    for (int i = 0; i < tileCount_; ++i)
        tiles_[i]->setGeometry(layout.tiles[i]);
}

bool ChangeRow::hitButton(const QPoint& position) const {
    return layoutAt(width()).texts.contains(position);
}

void ChangeRow::paintEvent(QPaintEvent*) {
    const CorvanePalette& palette = ResultBody::themeOf(this).palette;
    if (!(palette == change_->palette())) { // painted elsewhere than its list said: the lines follow
        change_ = std::make_shared<const ShapedLine>(changeRuns_, changeFont(), &CorvanePalette::textPrimary,
                                                     palette);
        if (captionRuns_)
            caption_ = std::make_shared<const ShapedLine>(*captionRuns_, captionFont(),
                                                          &CorvanePalette::textLabel, palette);
    }
    const ChangeRowLayout layout = layoutAt(width());
    QPainter painter(this);
    painter.save();
    paintShape(painter, rect(), 10,
               toQColor(palette.*(isCurrent_ ? &CorvanePalette::focusFill : &CorvanePalette::softCardFill)),
               isCurrent_ ? std::optional(toQColor(palette.focusStroke)) : std::nullopt, 1.5);
    painter.restore();
    painter.setRenderHint(QPainter::TextAntialiasing);
    change_->draw(painter, layout.changeLine);
    if (caption_ && layout.caption)
        caption_->draw(painter, *layout.caption);
}

} // namespace corvane
