/*
 * Shows activity by date as a grid of coloured squares, seven to a column, inside a card with a
 * title and a legend. HeatGrid notes in m_enteredAt when each date first came into view.
 * paintEvent() turns the time since then into an opacity and a scale, and asks for further frames
 * while a cell is still moving. Cells set while the grid is hidden get their start time from
 * showEvent().
 */
#include "progress/ActivityCard.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneWindowPalette.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/WindowTimeline.h"
#include "progress/ProgressMotion.h"
#include "progress/ProgressText.h"
#include "progress/ProgressTile.h"
#include "progress/StyledLabel.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <limits>

namespace corvane {

namespace {

constexpr double side = 13;
constexpr double gap = 4;

// The two words are labels placed by the layout; the colour squares are painted by hand in the
// space left between them.
class Legend : public QWidget {
public:
    explicit Legend(QWidget* parent) : QWidget(parent) {
        const auto& text = CorvanePalette::givre();
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        m_less = styledLabel(QStringLiteral("Moins"), 11, QFont::Normal, text.textMuted, this);
        row->addWidget(m_less);
        // Room for five squares of 10 with four gaps of 4, and 4 on either side: 4 + 50 + 16 + 4 =
        // 74. paintEvent() relies on these same sizes.
        row->addSpacing(4 + 5 * 10 + 4 * 4 + 4); // a box layout puts no spacing next to a spacer
        row->addWidget(styledLabel(QStringLiteral("Plus"), 11, QFont::Normal, text.textMuted, this));
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // QRect::right() is one less than the true edge, hence the 1; the 4 is the margin before
        // the first square.
        double x = m_less->geometry().right() + 1 + 4;
        for (const RGBA& colour : CorvaneWindowPalette::heatLevels) {
            p.fillPath(continuousRoundedRect(QRectF(x, height() / 2.0 - 5, 10, 10), 3), toQColor(colour));
            x += 14;
        }
    }

private:
    QLabel* m_less = nullptr;
};

} // namespace

HeatGrid::HeatGrid(QWidget* parent) : QWidget(parent) {
    // Seven rows and the six gaps between them: 7 * 13 + 6 * 4 = 115.
    setFixedHeight(int(7 * side + 6 * gap));
    setCells({});
}

// A hidden grid starts no entrance here, so the animation doesn't run out before anyone sees it.
void HeatGrid::setCells(QList<HeatCell> cells) {
    m_cells = std::move(cells);
    setAccessibleName(ProgressText::heatSummary(m_cells));
    if (isVisible())
        startEntrances();
    update();
}

void HeatGrid::setEnvironment(const ThemeEnvironment& environment) {
    m_environment = environment;
    update();
}

// Cells fill a column from top to bottom before the next one begins. Index 9 is column 1, row 2,
// so its corner is at x = 17, y = 34.
QRectF HeatGrid::cellRect(qsizetype i) const {
    return {double(i / 7) * (side + gap), double(i % 7) * (side + gap), side, side};
}

// A date already known keeps its first time, so new data animates only the dates it adds.
void HeatGrid::startEntrances() {
    const double now = m_environment.now();
    for (const HeatCell& cell : m_cells)
        if (!m_enteredAt.contains(cell.date))
            m_enteredAt.insert(cell.date, now);
}

void HeatGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startEntrances();
}

// Over a gap, or a cell that has no text, any tooltip still showing is hidden.
bool HeatGrid::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        for (qsizetype i = 0; i < m_cells.size(); ++i)
            if (cellRect(i).contains(help->pos()))
                if (auto tip = ProgressText::heatTooltip(m_cells[i])) {
                    QToolTip::showText(help->globalPos(), *tip, this);
                    return true;
                }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

void HeatGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double now = m_environment.now();
    bool moving = false;
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        const auto colour = ProgressText::heatColour(m_cells[i]);
        if (!colour)
            continue;
        const auto started = m_enteredAt.constFind(m_cells[i].date);
        // A cell with no start time counts as infinitely far before its entrance, and it does not
        // keep the animation running.
        const double elapsed =
            started == m_enteredAt.cend() ? -std::numeric_limits<double>::infinity() : now - *started;
        const int column = int(i / 7);
        const auto look = ProgressMotion::heatCell(elapsed, column, m_environment.reducesMotion,
                                                   m_environment.usesStaticBackdrop);
        // A default CellLook means the cell has settled. This comes before the opacity test
        // because a cell that is still invisible must also keep frames coming, or it would never
        // appear.
        moving = moving || (started != m_enteredAt.cend() && look != ProgressMotion::CellLook{});
        if (look.opacity <= 0)
            continue;
        const QRectF r = cellRect(i);
        p.save();
        p.setOpacity(look.opacity);
        // Moves the origin to the middle of the cell and back, so that it grows from its centre
        // and not from the grid's corner.
        p.translate(r.center());
        p.scale(look.scale, look.scale);
        p.translate(-r.center());
        p.fillPath(continuousRoundedRect(r, 4), toQColor(*colour));
        p.restore();
    }
    if (moving)
        WindowTimeline::of(this)->requestFrame(this);
}

// The card becomes the parent of the grid and so deletes it with itself. ProgressTile::make()
// hands back the layout to fill through the column pointer.
GlassCard* makeActivityCard(HeatGrid* grid, QWidget* parent) {
    QVBoxLayout* column = nullptr;
    GlassCard* tile = ProgressTile::make(18, 16, 12, parent, &column);
    auto* title = new QHBoxLayout;
    title->setContentsMargins(0, 0, 0, 0);
    title->addWidget(
        styledLabel(QStringLiteral("Activité"), 14, QFont::Bold, CorvanePalette::givre().textPrimary, tile));
    title->addStretch(1);
    title->addWidget(new Legend(tile));
    column->addLayout(title);
    grid->setParent(tile);
    column->addWidget(grid);
    return tile;
}

} // namespace corvane
