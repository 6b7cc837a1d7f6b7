/*
 * Paints the quick menu's card from the model and animates its entrance. Model signals lead to a
 * repaint, and changed also renews the size hint and the accessibility stamp. A new show serial
 * restarts m_shown, which runs from 0 to 1 on the environment's clock while m_frame requests
 * repaints; opacity and scale are derived from it at paint time. The layout is asked for afresh
 * wherever it is needed, so painting, size hint and card shape agree as long as the model stays
 * the same.
 */
#include "quickmenu/QuickMenuView.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneMark.h"
#include "design/CorvaneMotion.h"
#include "design/CorvaneType.h"
#include "design/SymbolIcon.h"
#include "designsystem/ActionButtons.h"
#include "designsystem/GlassSurface.h"
#include "quickmenu/QuickMenuAccessibility.h"
#include "quickmenu/QuickMenuRowLook.h"

#include <QAccessible>
#include <QPainter>
#include <numbers>

namespace corvane {

namespace {
// The last control value lies above 1, so the curve slightly overshoots before it settles. The
// scale may follow it; entranceOpacity() clamps.
constexpr CubicBezier entranceCurve{0.2, 0.9, 0.2, 1.05};
constexpr double reducedEntrance = 0.12;
} // namespace

QuickMenuView::QuickMenuView(QuickMenuModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    // Before anything asks for this widget's accessible interface, so that the first one is ours.
    static const bool accessibilityInstalled = [] {
        // The static initialiser runs once per process, so further views do not install the
        // factory again.
        QAccessible::installFactory(quickMenuAccessible);
        return true;
    }();
    Q_UNUSED(accessibilityInstalled);
    setAccessibleName(QStringLiteral("Corvane"));
    // About 60 repaints a second while the entrance runs.
    m_frame.setInterval(16);
    connect(&m_frame, &QTimer::timeout, this, [this] {
        // The timer stops before the repaint is requested, so the tick that finds the animation
        // over still paints its final value.
        if (!m_shown.isAnimating(m_environment.now()))
            m_frame.stop();
        update();
    });
    connect(&m_model, &QuickMenuModel::changed, this, [this] {
        // Rows, titles or the card's height may differ now, so the stamp moves on and the parent
        // layout is told to ask for sizeHint() again.
        ++m_accessibilityStamp;
        updateGeometry();
        update();
    });
    connect(&m_model, &QuickMenuModel::hoveredChanged, this, qOverload<>(&QWidget::update));
    connect(&m_model, &QuickMenuModel::showSerialChanged, this, &QuickMenuView::restartEntrance);
}

MotionTiming QuickMenuView::entrance(bool reducesMotion) {
    return reducesMotion ? MotionTiming::curve(CorvaneMotion::easeOut, reducedEntrance)
                         : MotionTiming::curve(entranceCurve, CorvaneMotion::menuIn);
}

void QuickMenuView::setEnvironment(const ThemeEnvironment& environment) {
    m_environment = environment;
    update();
}

void QuickMenuView::setCompositorRunning(bool running) {
    if (running == m_compositorRunning)
        return;
    m_compositorRunning = running;
    update();
}

QPainterPath QuickMenuView::cardShape() const {
    // Must be the same rectangle and radius that paintEvent uses: the panel hands this shape to
    // the window cut, and a mismatch would trim the card or leave a rim. It changes with the
    // language list.
    const QSizeF size = m_model.layout().size();
    return continuousRoundedRect(QRectF(margin, margin, size.width(), size.height()), cornerRadius);
}

QSize QuickMenuView::sizeHint() const {
    const QSizeF card = m_model.layout().size();
    // Rounded up so that a fractional card size is not cut off; a card 256 wide gives 312 with
    // both margins.
    return QSize(qCeil(card.width()) + 2 * margin, qCeil(card.height()) + 2 * margin);
}

void QuickMenuView::restartEntrance() {
    if (m_environment.usesStaticBackdrop) {
        // No animation and no timer here: the card is complete at its first paint.
        m_shown.setImmediately(1);
    } else {
        // Back to 0 first, so that a showing during a running entrance starts from the beginning
        // instead of carrying on from the current value.
        m_shown.setImmediately(0);
        m_shown.animateTo(1, m_environment.now(), entrance(m_environment.reducesMotion));
        m_frame.start();
    }
    update();
}

double QuickMenuView::entranceOpacity() const {
    // Tested at each call, so a compositor that stops during the entrance makes the card whole at
    // the next paint.
    if (!m_compositorRunning)
        return 1;
    // Overshoot in the entrance curve would otherwise give an opacity above 1, outside the
    // painter's range.
    return std::clamp(m_shown.value(m_environment.now()), 0.0, 1.0);
}

double QuickMenuView::entranceScale() const {
    if (m_environment.reducesMotion || m_environment.usesStaticBackdrop || !m_compositorRunning)
        return 1;
    const double shown = m_shown.value(m_environment.now());
    // Linear from the starting scale to 1: with 0.94, a value of 0.5 gives 0.97. Unclamped, so an
    // overshoot makes the card a touch larger than its final size.
    return CorvaneMotion::menuInScale + (1 - CorvaneMotion::menuInScale) * shown;
}

void QuickMenuView::paintEvent(QPaintEvent*) {
    const QSizeF size = m_model.layout().size();
    const QRectF card(margin, margin, size.width(), size.height());
    const CorvanePalette& palette = m_environment.palette;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(entranceOpacity());
    const double scale = entranceScale();
    if (scale != 1) {
        // The three steps keep the top centre fixed while the card grows; scaling alone would work
        // from the widget's corner and make the card drift.
        const QPointF pivot(card.center().x(), card.top());
        p.translate(pivot);
        p.scale(scale, scale);
        p.translate(-pivot);
    }
    // The glass shows what lies behind only where a compositor runs.
    const GlassStyle style{cornerRadius, shadowRadius, shadowY, std::nullopt};
    const auto backdrop = GlassSurface::backdrop(m_environment, m_compositorRunning);
    // Background, border, then rows: each is painted over the one before, under the same opacity
    // and transform.
    GlassSurface::paintBackground(p, card, style, palette, backdrop);
    GlassSurface::paintBorder(p, card, style, palette);
    paintRows(p, card);
}

void QuickMenuView::paintRows(QPainter& p, const QRectF& card) {
    const CorvanePalette& palette = m_environment.palette;
    const QuickMenuLayout layout = m_model.layout();
    for (const auto& slot : layout.slotList()) {
        // Slot frames are relative to the card, so the card's corner, margin included, is added.
        const QRectF frame = slot.frame.translated(card.topLeft());
        if (std::holds_alternative<QuickMenuLayout::Header>(slot.element)) {
            const QRectF content = frame.adjusted(10, 0, -10, 0);
            // An 18 by 18 tile centred on the row's height; the name starts 8 after it.
            LogoTile::paint(p, QRectF(content.left(), frame.center().y() - 9, 18, 18));
            p.setFont(CorvaneType::font(13, QFont::DemiBold));
            p.setPen(toQColor(palette.textPrimary));
            p.drawText(content.adjusted(18 + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QStringLiteral("Corvane"));
            continue;
        }
        if (std::holds_alternative<QuickMenuLayout::Separator>(slot.element)) {
            p.fillRect(QRectF(frame.left() + 10, frame.center().y() - 0.5, frame.width() - 20, 1),
                       toQColor(palette.separator));
            continue;
        }
        const auto look = QuickMenuRowLook::of(slot.element, m_model, palette);
        if (!look)
            continue;
        // The plate goes down first, since symbol, trailing part and title are drawn on top of it.
        if (look->isHighlighted) {
            const QPainterPath plate = continuousRoundedRect(frame, 7);
            p.fillPath(plate, ActionButton::primaryGradient(palette, frame));
        }
        double x = frame.left() + look->leadingPadding;
        const double right = frame.right() - 10;
        if (!look->symbol.isEmpty()) {
            // The 13-wide symbol is centred in a 14-wide column, hence the 0.5. Without a symbol x
            // stays put, as nested rows already carry the wider padding.
            SymbolIcon::paint(p, look->symbol, QRectF(x + 0.5, frame.center().y() - 6.5, 13, 13),
                              QFont::DemiBold, toQColor(look->symbolColor));
            x += 14 + 8;
        }
        double trailingWidth = 0;
        if (const auto* shortcut = std::get_if<QuickMenuRowLook::Shortcut>(&look->trailing)) {
            const QFont font = CorvaneType::font(12);
            // Measured before the title is drawn, because the title gets only the room the
            // trailing part leaves. The rectangle is one unit wider than the text to allow for
            // rounding.
            trailingWidth = QFontMetricsF(font).horizontalAdvance(shortcut->label);
            p.setFont(font);
            p.setPen(toQColor(look->trailingColor));
            p.drawText(QRectF(right - trailingWidth - 1, frame.top(), trailingWidth + 1, frame.height()),
                       Qt::AlignVCenter | Qt::AlignRight, shortcut->label);
        } else if (const auto* disclosure = std::get_if<QuickMenuRowLook::Disclosure>(&look->trailing)) {
            trailingWidth = SymbolIcon::side(9);
            const QPointF centre(right - trailingWidth / 2, frame.center().y());
            // Rotation turns about the origin, so the origin moves to the chevron's centre first.
            // Restoring brings back the entrance transform for the title and the rows that follow.
            p.save();
            p.translate(centre);
            if (disclosure->isOpen)
                p.rotate(90); // points down
            SymbolIcon::paint(p, u"chevron.right", QPointF(), 9, QFont::Bold, toQColor(look->trailingColor));
            p.restore();
        }
        const QFont font = CorvaneType::font(13);
        // In a slot 246 wide, right is 236; a shortcut 60 wide ends the title at 168, and from x =
        // 32 that leaves 136. Longer titles are cut with an ellipsis.
        const double titleRight = right - (trailingWidth > 0 ? trailingWidth + 8 : 0);
        p.setFont(font);
        p.setPen(toQColor(look->titleColor));
        p.drawText(QRectF(x, frame.top(), titleRight - x, frame.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetricsF(font).elidedText(look->title, Qt::ElideRight, titleRight - x));
    }
}

} // namespace corvane
