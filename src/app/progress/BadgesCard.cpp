/*
 * Draws a header with a count and, below it, a grid of medals that each paint themselves.
 * setBadges replaces the medals with new ones made from the head of the list and ends in fitRows,
 * which resizeEvent calls as well, so the visible rows follow both new data and a new height. The
 * constructor ends with an empty setBadges, which works only once the count label and the grid
 * exist, because that path uses both.
 */
#include "progress/BadgesCard.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneType.h"
#include "design/CorvaneWindowPalette.h"
#include "design/Gradients.h"
#include "design/SymbolIcon.h"
#include "designsystem/GaussianShadow.h"
#include "progress/ProgressText.h"
#include "progress/ProgressTile.h"
#include "progress/StyledLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>

namespace corvane {

namespace {

// 48 for the medal, 6 of gap and 42 for the caption, 96 in all. paintEvent draws to the same
// measures (the caption starts at 54) and fitRows counts rows with this height, so the three must
// change together.
constexpr int medalHeight = 48 + 6 + 3 * 14;
constexpr int rowSpacing = 12;
constexpr int padding = 16;
constexpr int headerSpacing = 14;

const CorvanePalette& givre() {
    return CorvanePalette::givre();
}

// One medal and its caption.
class Medal : public QWidget {
public:
    Medal(BadgeProgress badge, QWidget* parent) : QWidget(parent), m_badge(std::move(badge)) {
        // The name is set once because a Medal's badge does not change after construction; new
        // data brings new Medal objects.
        setAccessibleName(ProgressText::badgeAccessibleName(m_badge));
        setMinimumHeight(medalHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF medal(width() / 2.0 - 24, 0, 48, 48);
        const auto path = continuousRoundedRect(medal, 16);
        const bool earned = m_badge.isEarned;
        const auto gradient = ProgressText::medalGradient(m_badge.badge.family);
        if (earned) {
            GaussianShadow::paint(p, medal, {16, 7, {0, 6}, toQColor(gradient[1].opacity(0.5)), false});
            p.fillPath(path, diagonalGradient(gradient, medal));
        } else {
            p.fillPath(path, toQColor(CorvaneWindowPalette::medalLockedFill));
        }
        p.setPen(
            QPen(toQColor(earned ? RGBA::white.opacity(0.4) : CorvaneWindowPalette::medalLockedStroke), 1.5));
        // The 1.5 stroke is centred on its path, so the path is inset by half of that, 0.75, to
        // keep the stroke's outer edge on the medal's edge. The corner radius shrinks by the same
        // amount, from 16 to 15.25, and the two curves stay parallel.
        p.drawPath(continuousRoundedRect(medal.adjusted(0.75, 0.75, -0.75, -0.75), 15.25));
        SymbolIcon::paint(p, ProgressText::medalSymbol(m_badge), medal.center(), earned ? 19 : 16,
                          QFont::DemiBold, toQColor(earned ? RGBA::white : givre().textLabel));
        p.setFont(CorvaneType::font(11, QFont::DemiBold));
        p.setPen(toQColor(earned ? givre().textPrimary : givre().textMuted));
        p.drawText(QRectF(0, 54, width(), height() - 54), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   ProgressText::badgeCaption(m_badge));
    }

private:
    BadgeProgress m_badge;
};

} // namespace

BadgesCard::BadgesCard(QWidget* parent) : QWidget(parent) {
    // The column's leftover height, whatever the medals would ask.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    m_tile = ProgressTile::make(18, padding, headerSpacing, this, &column);
    outer->addWidget(m_tile);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(styledLabel(QStringLiteral("Badges"), 14, QFont::Bold, givre().textPrimary, m_tile));
    header->addStretch(1);
    m_count = styledLabel({}, 12, QFont::Normal, givre().textMuted, m_tile);
    header->addWidget(m_count);
    column->addLayout(header);
    m_grid = new QWidget(m_tile);
    auto* grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(rowSpacing);
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    column->addWidget(m_grid);
    column->addStretch(1);
    setBadges({}, 0);
}

void BadgesCard::setBadges(const QList<BadgeProgress>& badges, qint64 earned) {
    m_count->setText(ProgressText::badgesHeader(earned, badges.size()));
    // The cast holds because the constructor gives m_grid a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(m_grid->layout());
    // takeAt hands the layout item over to the caller, and deleting that item does not delete its
    // widget, so the two are disposed of separately. The medal is hidden at once because
    // deleteLater leaves it alive until control returns to the event loop.
    while (QLayoutItem* item = grid->takeAt(0)) {
        if (QWidget* medal = item->widget()) {
            medal->hide();
            medal->deleteLater();
        }
        delete item;
    }
    m_medals.clear();
    const auto shown = ProgressText::visibleBadges(badges);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        auto* medal = new Medal(shown[i], m_grid);
        grid->addWidget(medal, int(i / 4), int(i % 4), Qt::AlignTop);
        m_medals.append(medal);
    }
    // The row limit has to be applied to the new medals too, since no resize need follow a change
    // of data.
    fitRows();
}

void BadgesCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitRows();
}

void BadgesCard::fitRows() {
    const QMargins room = ProgressTile::room();
    const int free =
        height() - room.top() - room.bottom() - 2 * padding - m_count->sizeHint().height() - headerSpacing;
    // Adding one spacing to the free height makes up for the last row having none below it. With
    // rows of 96 and a spacing of 12, free = 203 gives 215 / 108 = 1 row and free = 204 gives 216
    // / 108 = 2. The clamp turns a negative result into 0 and stops at 2.
    m_shownRows = std::clamp((free + rowSpacing) / (medalHeight + rowSpacing), 0, 2);
    for (qsizetype i = 0; i < m_medals.size(); ++i)
        m_medals[i]->setVisible(i / 4 < m_shownRows);
}

} // namespace corvane
