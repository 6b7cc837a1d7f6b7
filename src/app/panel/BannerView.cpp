/*
 * Sizes and paints a banner around one text block. Measuring and painting both lay the text out
 * for the width at hand, so the height given to the layout agrees with the fill drawn later.
 */
#include "panel/BannerView.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneType.h"

#include <QPainter>
#include <cmath>

namespace corvane {

BannerView::Look BannerView::look(SessionBanner banner, const CorvanePalette& palette) {
    switch (banner) {
    case SessionBanner::readOnly:
        return {palette.toneOffText, palette.trackFill};
    case SessionBanner::sentenceUnderCaret:
        return {palette.accentTintText, palette.accentTintFill};
    }
    // Reached only by a value outside the cases above; with no default, a compiler can warn about
    // an unhandled banner.
    return {palette.textPrimary, palette.trackFill};
}

BannerView::BannerView(SessionBanner banner, WritingMode mode, QWidget* parent)
    : ThemedWidget(parent), m_banner(banner), m_mode(mode),
      m_text(bannerText(banner, mode), CorvaneType::font(12, QFont::DemiBold), 2) {
    setAccessibleName(m_text.text());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int BannerView::heightForWidth(int width) const {
    // At least 1, so a widget narrower than its padding still gives a positive text width. A text
    // 15 high gives 15 + 14 + 12 = 41.
    const double textHeight = m_text.layout(std::max(1.0, width - 2 * paddingX));
    return int(std::ceil(textHeight + 2 * paddingY + below));
}

QSize BannerView::sizeHint() const {
    const int width = int(std::ceil(m_text.idealWidth() + 2 * paddingX));
    return QSize(width, heightForWidth(width));
}

void BannerView::paintEvent(QPaintEvent*) {
    const Look colours = look(m_banner, environment().palette);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Laid out again, because heightForWidth may have last run for another width. The fill leaves
    // out the space below: 29 of those 41.
    const double textHeight = m_text.layout(std::max(1.0, width() - 2 * paddingX));
    const QRectF fill(0, 0, width(), textHeight + 2 * paddingY);
    painter.fillPath(continuousRoundedRect(fill, 10), toQColor(colours.fill));
    m_text.draw(painter, QPointF(paddingX, paddingY),
                {{0, int(m_text.text().size()), toQColor(colours.text)}});
}

} // namespace corvane
