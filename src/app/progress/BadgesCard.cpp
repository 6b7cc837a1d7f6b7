#include "progress/BadgesCard.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneType.h"
#include "design/CorvaneWindowPalette.h"
#include "design/Gradients.h"
#include "design/SymbolIcon.h"
#include "progress/ProgressText.h"
#include "progress/ProgressTile.h"
#include "progress/StyledLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>

namespace corvane {

namespace {

const CorvanePalette& givre() {
    return CorvanePalette::givre();
}

// One medal and its caption.
class Medal : public QWidget {
public:
    Medal(BadgeProgress badge, QWidget* parent) : QWidget(parent), m_badge(std::move(badge)) {
        setAccessibleName(ProgressText::badgeAccessibleName(m_badge));
        setMinimumHeight(48 + 6 + 3 * 14);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF medal(width() / 2.0 - 24, 0, 48, 48);
        const auto path = continuousRoundedRect(medal, 16);
        const bool earned = m_badge.isEarned;
        const auto gradient = ProgressText::medalGradient(m_badge.badge.family);
        if (earned)
            p.fillPath(path, diagonalGradient(gradient, medal));
        else
            p.fillPath(path, toQColor(CorvaneWindowPalette::medalLockedFill));
        p.setPen(
            QPen(toQColor(earned ? RGBA::white.opacity(0.4) : CorvaneWindowPalette::medalLockedStroke), 1.5));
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
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    m_tile = ProgressTile::make(18, 16, 14, this, &column);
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
    grid->setVerticalSpacing(12);
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    column->addWidget(m_grid);
    column->addStretch(1);
    setBadges({}, 0);
}

void BadgesCard::setBadges(const QList<BadgeProgress>& badges, qint64 earned) {
    m_count->setText(ProgressText::badgesHeader(earned, badges.size()));
    auto* grid = static_cast<QGridLayout*>(m_grid->layout());
    while (QLayoutItem* item = grid->takeAt(0)) {
        if (QWidget* medal = item->widget()) {
            medal->hide();
            medal->deleteLater();
        }
        delete item;
    }
    const auto shown = ProgressText::visibleBadges(badges);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        auto* medal = new Medal(shown[i], m_grid);
        grid->addWidget(medal, int(i / 4), int(i % 4), Qt::AlignTop);
        medal->show();
    }
}

} // namespace corvane
