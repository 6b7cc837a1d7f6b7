/*
 * Paints one change of the list as a single widget and handles its mouse input and accessibility.
 * The constructor fixes the tiles and takes shaped lines from the shared cache; painting, hit
 * testing and the accessible rectangles then all go through layoutAt, so they agree on where
 * things are. A left press on a tile button is tracked here and ends in pressTile, while other
 * presses go to QAbstractButton, which hitButton confines to the texts. Two accessible interfaces
 * expose the row and its tiles, reading names and states from the live widget and sending actions
 * through the same click and pressTile paths.
 */
#include "results/ChangeRow.h"

#include "design/CorvaneType.h"
#include "designsystem/ShapeImages.h"
#include "results/DiffRendering.h"
#include "results/ResultBody.h"
#include "results/ResultParts.h"
#include "results/ResultWording.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace corvane {

namespace {

// Built on first use and shared by all rows. The constructor and paintEvent both take it, so a
// line rebuilt for another palette keeps the same font.
const QFont& changeFont() {
    static const QFont font = CorvaneType::font(13.5, FontWeight::semibold);
    return font;
}

const QFont& captionFont() {
    static const QFont font = CorvaneType::font(11.5, FontWeight::regular);
    return font;
}

// A tile of the row as assistive technologies see it: a button they can press, or the text of a mark.
class TileAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Keeps a plain pointer to the row's interface. RowAccessible deletes its tiles in its
    // destructor, so the pointer lasts as long as the tile does.
    TileAccessible(QAccessibleInterface* row, int index) : row_(row), index_(index) {}

    // The cast relies on changeRowAccessible, which creates the row's interface for ChangeRow
    // objects alone.
    ChangeRow* changeRow() const { return static_cast<ChangeRow*>(row_->object()); }
    bool isValid() const override { return row_->isValid(); }
    // A tile is painted, not a widget, so it has no object of its own; whatever it reports is
    // looked up through the row.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return row_->window(); }
    QAccessibleInterface* parent() const override { return row_; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? changeRow()->tile(index_).name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    // Accessible rectangles are in screen coordinates, so the tile's corner is mapped from the
    // row. The layout is computed afresh at the current width and follows a resize without any
    // notification.
    QRect rect() const override {
        ChangeRow* row = changeRow();
        const QRect tile = row->layoutAt(row->width()).tiles[index_];
        return QRect(row->mapToGlobal(tile.topLeft()), tile.size());
    }
    QAccessible::Role role() const override {
        return changeRow()->tile(index_).isButton ? QAccessible::Button : QAccessible::StaticText;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !changeRow()->isVisible();
        return state;
    }
    // The action interface is offered for buttons only; a decision's mark answers null and so
    // can't be pressed.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface && changeRow()->tile(index_).isButton
                   ? static_cast<QAccessibleActionInterface*>(this)
                   : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Goes through pressTile like a mouse click. The press may rebuild the list and destroy this
    // interface with its row, so nothing may follow the call.
    void doAction(const QString& name) override {
        if (name == pressAction())
            changeRow()->pressTile(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QAccessibleInterface* row_;
    int index_;
};

// The row: a checkable button whose children are its tiles.
class RowAccessible final : public QAccessibleWidget {
public:
    // Registering hands each tile to Qt's accessibility cache, which owns it from then on; the row
    // keeps just the ids. The tile count is read once, so the row must have its tiles before its
    // interface is first asked for. It doesn't change after the constructor.
    explicit RowAccessible(ChangeRow* row) : QAccessibleWidget(row, QAccessible::Button) {
        for (int i = 0; i < row->tileCount(); ++i)
            tiles_.push_back(QAccessible::registerAccessibleInterface(new TileAccessible(this, i)));
    }
    // The cache would otherwise keep tiles whose row pointer is dangling.
    ~RowAccessible() override {
        for (QAccessible::Id id : tiles_)
            QAccessible::deleteAccessibleInterface(id);
    }

    ChangeRow* changeRow() const { return static_cast<ChangeRow*>(widget()); }
    // From the row, not set on it: setting a name on each row as it is made would build this interface
    // for every row of a long list, whether anything reads it or not.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return changeRow()->changeLine();
        if (t == QAccessible::Description)
            return changeRow()->caption().value_or(QString());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // The base state is extended, not replaced, so that what Qt reports for a widget, such as
        // visibility, is kept.
        state.checkable = true;
        state.checked = changeRow()->isChecked();
        return state;
    }
    int childCount() const override { return int(tiles_.size()); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < int(tiles_.size()) ? QAccessible::accessibleInterface(tiles_[index])
                                                        : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < int(tiles_.size()); ++i)
            if (QAccessible::accessibleInterface(tiles_[i]) == child)
                return i;
        return -1;
    }
    // Takes screen coordinates, which match the tiles' rectangles. Null over the texts means that
    // no tile is there and the row itself is the target.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < int(tiles_.size()); ++i)
            if (child(i)->rect().contains(x, y))
                return child(i);
        return nullptr;
    }
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    // Press and toggle both end in click(), so the row emits clicked() as it does for the mouse.
    void doAction(const QString& name) override {
        if (name == pressAction() || name == toggleAction())
            changeRow()->click();
    }

private:
    std::vector<QAccessible::Id> tiles_;
};

// Qt calls an installed factory with the class names of an object, from its own class up through
// its bases. Null for any other name lets Qt go on to the next factory or base class. The literal
// must match the qualified class name, so renaming the class or its namespace means changing it
// too.
QAccessibleInterface* changeRowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("corvane::ChangeRow") && object && object->isWidgetType())
        return new RowAccessible(static_cast<ChangeRow*>(object));
    return nullptr;
}

} // namespace

ChangeRow::ChangeRow(const ReviewedChange& change, bool isCurrent, ShapedLineCache& lines, QWidget* parent)
    : QAbstractButton(parent), id_(change.item.id), isCurrent_(isCurrent),
      changeRuns_(DiffRendering::changeLine(change.item.wrong, change.item.right)) {
    // Before anything asks for this row's accessible interface, so that the first one is ours.
    static const bool accessibilityInstalled = [] {
        // A static initializer runs once, so the factory is installed with the first row and not
        // again for each later one.
        QAccessible::installFactory(changeRowAccessible);
        return true;
    }();
    Q_UNUSED(accessibilityInstalled);

    using Decision = CorrectionReview::Decision;
    const QString mark = ResultWording::decisionMarkName(change.item.decision);
    // The order of the two pending tiles is a contract with pressTile: index 0 ignores, index 1
    // accepts. Colours are stored as pointers to palette members and resolved when painting, so a
    // tile follows a change of theme.
    switch (change.item.decision) {
    case Decision::pending:
        tiles_ = {Tile{u"xmark", &CorvanePalette::textLabel, &CorvanePalette::controlFill,
                       QStringLiteral("Ignorer"), true},
                  Tile{u"checkmark", &CorvanePalette::inkButtonText, &CorvanePalette::inkButtonFill,
                       QStringLiteral("Accepter"), true}};
        tileCount_ = 2;
        break;
    case Decision::accepted:
        tiles_[0] = {u"checkmark", &CorvanePalette::successText, &CorvanePalette::insertionFill, mark, false};
        tileCount_ = 1;
        break;
    case Decision::ignored:
        tiles_[0] = {u"xmark", &CorvanePalette::textLabel, &CorvanePalette::trackFill, mark, false};
        tileCount_ = 1;
        break;
    }

    // captionRuns_ stays empty without a subtitle, and so does caption_; layout, painting and the
    // accessible description all take that to mean a row of one line.
    if (const std::optional<QString> subtitle = change.subtitle())
        captionRuns_ = StyledText{StyledRun::plain(*subtitle)};
    // The runs are kept beside the shaped lines because paintEvent needs them to shape the lines
    // again in another palette.
    change_ = lines.line(changeRuns_, changeFont(), &CorvanePalette::textPrimary);
    if (captionRuns_)
        caption_ = lines.line(*captionRuns_, captionFont(), &CorvanePalette::textLabel);
    setObjectName(isCurrent ? QStringLiteral("current-row") : QString());
    setCheckable(true);
    setChecked(isCurrent);
    setCursor(Qt::PointingHandCursor);
    // A click on the row doesn't take the keyboard focus from the widget that has it.
    setFocusPolicy(Qt::NoFocus);
    // The height is held to sizeHint(); the width may shrink to minimumSizeHint(), where the texts
    // are cut.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

std::optional<QString> ChangeRow::caption() const {
    if (!captionRuns_)
        return std::nullopt;
    return plainText(*captionRuns_);
}

void ChangeRow::pressTile(int index) {
    // The isButton test matters for a decided row: its mark also sits at index 0 and would
    // otherwise emit ignoreClicked().
    if (index < 0 || index >= tileCount_ || !tiles_[std::size_t(index)].isButton)
        return;
    // Last: a decision may rebuild the list, and this row with it.
    if (index == 0)
        emit ignoreClicked();
    else
        emit acceptClicked();
}

// The single source of geometry. It depends on the heights of the current lines as well as the
// width, so call it again after either has changed.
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

// QAbstractButton asks this before it treats a press as its own. Confining it to the texts keeps
// the padding and a decision's mark from selecting the change.
bool ChangeRow::hitButton(const QPoint& position) const {
    return layoutAt(width()).texts.contains(position);
}

// Marks are skipped, so a press on one goes to the base class, where hitButton turns it down.
int ChangeRow::tileButtonAt(QPointF position) const {
    const ChangeRowLayout layout = layoutAt(width());
    for (int i = 0; i < tileCount_; ++i)
        if (tiles_[std::size_t(i)].isButton && QRectF(layout.tiles[i]).contains(position))
            return i;
    return -1;
}

void ChangeRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The press isn't passed on, so the row neither goes down nor emits clicked() for a tile.
        if (const int tile = tileButtonAt(event->position()); tile >= 0) {
            pressedTile_ = tile;
            tileDown_ = true;
            update();
            event->accept();
            return;
        }
    }
    QAbstractButton::mousePressEvent(event);
}

void ChangeRow::mouseMoveEvent(QMouseEvent* event) {
    if (pressedTile_ < 0)
        return QAbstractButton::mouseMoveEvent(event);
    // Compared with the tile the press began on: sliding from one tile to the other counts as
    // leaving, and coming back shows the first as pressed again.
    const bool over = tileButtonAt(event->position()) == pressedTile_;
    if (over != tileDown_) {
        tileDown_ = over;
        update();
    }
    event->accept();
}

void ChangeRow::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button leaves a tile press under way; it ends with the left button.
    if (pressedTile_ < 0 || event->button() != Qt::LeftButton)
        return QAbstractButton::mouseReleaseEvent(event);
    const int tile = pressedTile_;
    const bool over = tileButtonAt(event->position()) == tile;
    // All state is reset and the event accepted before pressTile, because its signal may destroy
    // this row. Nothing may touch a member after that call.
    pressedTile_ = -1;
    tileDown_ = false;
    update();
    event->accept();
    if (over)
        pressTile(tile);
}

// ┌ card: soft fill, or the focus fill and stroke for the current change ───────┐
// │ change line (cut at the texts' edge)                     [tile] [tile]       │
// │ caption                                                                      │
// └──────────────────────────────────────────────────────────────────────────────┘
void ChangeRow::paintEvent(QPaintEvent*) {
    const CorvanePalette& palette = ResultBody::themeOf(this).palette;
    if (!(palette == change_->palette())) { // painted elsewhere than its list said: the lines follow
        // The shaped lines are shared and const, so the row swaps in its own copies and leaves
        // those of the cache as they are. This comes before layoutAt, which reads the heights of
        // the lines.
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
    for (int i = 0; i < tileCount_; ++i) {
        const Tile& tile = tiles_[std::size_t(i)];
        const QRect area = layout.tiles[i];
        // Saving and restoring around the shape keeps the pressed opacity from reaching the symbol
        // and the next tile.
        painter.save();
        if (i == pressedTile_ && tileDown_)
            painter.setOpacity(0.9); // the shape only: the symbol stays as it is
        paintShape(painter, area, 8, toQColor(palette.*tile.fill), std::nullopt, 1);
        painter.restore();
        ShapeImages::paintSymbol(painter, QStringView(tile.symbol), QRectF(area).center(), 10,
                                 FontWeight::heavy, toQColor(palette.*tile.ink));
    }
}

} // namespace corvane
