/*
 * Draws a reward as a small glass card and shows it in a window of its own, near the panel or the
 * pointer. A scheduled reward passes through RewardToastTiming, whose show hook calls the stored
 * showNow; that callback is expected to call present(), which builds a new view, places it and
 * shows the window. The same timing object later starts the opacity fade and then hides the
 * window. The last view stays in the layout after the hide, until the next present() deletes it.
 */
#include "panel/RewardToast.h"

#include "design/CorvaneMotion.h"
#include "design/CorvaneType.h"
#include "design/SymbolIcon.h"
#include "designsystem/PopIn.h"
#include "designsystem/WindowCut.h"
#include "designsystem/WindowTimeline.h"
#include "panel/PanelPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

namespace corvane {

namespace {

constexpr RGBA star{245.0 / 255, 165.0 / 255, 36.0 / 255, 1};
// Where each spark ends, as an offset from the widget's centre with y down: {-34, -22} ends to the
// left and above.
constexpr QPointF sparks[] = {{-34, -22}, {30, -26}, {-26, 18}, {36, 14}};
// Seconds counted from the view's first paint: the burst starts at 0.1 and is over at 1.0.
constexpr double burstDelay = 0.1;
constexpr double burstLength = 0.9;

// The star and the label on one row, the second line under it.
class ToastContent : public ThemedWidget {
public:
    // The size is fixed here once, as the texts never change. A label 16 high with a subtitle 15
    // high gives 16 + 6 + 15 + 16 = 53, the last 16 being 8 of room above and 8 below.
    ToastContent(const Reward& reward, QWidget* parent) : ThemedWidget(parent) {
        m_label = reward.toastLabel();
        m_subtitle = RewardToastLayout::subtitle(reward);
        // The texts are painted rather than held by labels, so a screen reader finds them only
        // through this name.
        setAccessibleName(m_subtitle ? m_label + QLatin1Char(' ') + *m_subtitle : m_label);
        const QFontMetricsF labelMetrics(CorvaneType::font(13, QFont::Bold));
        const QFontMetricsF subtitleMetrics(CorvaneType::font(12, QFont::DemiBold));
        const double row = SymbolIcon::side(12) + 8 + labelMetrics.horizontalAdvance(m_label);
        const double width = std::max(row, m_subtitle ? subtitleMetrics.horizontalAdvance(*m_subtitle) : 0.0);
        const double height = labelMetrics.height() + (m_subtitle ? 6 + subtitleMetrics.height() : 0);
        setFixedSize(int(std::ceil(width + 28)), int(std::ceil(height + 16)));
    }

protected:
    // Fonts, gaps and the 8 at the top must match the constructor's measures, or the text no
    // longer fits the fixed size.
    void paintEvent(QPaintEvent*) override {
        const CorvanePalette& palette = environment().palette;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont labelFont = CorvaneType::font(13, QFont::Bold);
        const QFontMetricsF metrics(labelFont);
        const double rowWidth = SymbolIcon::side(12) + 8 + metrics.horizontalAdvance(m_label);
        const double x = (width() - rowWidth) / 2;
        const QRectF row(x, 8, rowWidth, metrics.height());
        SymbolIcon::paint(painter, u"star.fill", QPointF(x + SymbolIcon::side(12) / 2, row.center().y()), 12,
                          QFont::Bold, toQColor(star));
        painter.setFont(labelFont);
        painter.setPen(toQColor(palette.xpText));
        painter.drawText(row.adjusted(SymbolIcon::side(12) + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         m_label);
        if (m_subtitle) {
            painter.setFont(CorvaneType::font(12, QFont::DemiBold));
            painter.setPen(toQColor(palette.textPrimary));
            // The 14 is the gap of 6 above this line plus the 8 kept free below. At a height of 53
            // the row ends at 24, so the line gets 53 - 24 - 14 = 15, its own height.
            painter.drawText(QRectF(0, row.bottom() + 6, width(), height() - row.bottom() - 14),
                             Qt::AlignHCenter | Qt::AlignTop, *m_subtitle);
        }
    }

private:
    QString m_label;
    std::optional<QString> m_subtitle;
};

} // namespace

RewardToastView::RewardToastView(const Reward& reward, QWidget* parent)
    : GlassCard(GlassStyle{RewardToastLayout::subtitle(reward) ? 16.0 : 17.0, 16, 8, std::nullopt}, parent) {
    setContent(new ToastContent(reward, this));
    const QMargins shadow = contentsMargins();
    const int m = int(RewardToastLayout::margin);
    // Each side gets at least the layout's margin, and a side where the card already asks for more
    // keeps its larger value.
    setContentsMargins(std::max(m, shadow.left()), std::max(m, shadow.top()), std::max(m, shadow.right()),
                       std::max(m, shadow.bottom()));
}

QSize RewardToastView::wholeSize() const {
    return sizeHint();
}

void RewardToastView::paintEvent(QPaintEvent* event) {
    const ThemeEnvironment& env = environment();
    if (!env.reducesMotion) {
        // Sparks fly out from behind the card: moved, grown from 0.4 and faded as the burst goes.
        if (m_shownAt < 0)
            m_shownAt = env.now();
        // The clock starts at the first paint, not at construction, so a late show does not eat
        // into the burst. With a static backdrop the elapsed time stays 0 and the sparks do not
        // advance.
        const double elapsed = env.usesStaticBackdrop ? 0 : env.now() - m_shownAt;
        // Held at 0 during the delay and at 1 after the end; 0.55 s after the first paint gives
        // (0.55 - 0.1) / 0.9 = 0.5.
        const double p = std::clamp((elapsed - burstDelay) / burstLength, 0.0, 1.0);
        const double eased = CorvaneMotion::easeOut.value(p);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(env.palette.flameFill));
        const QPointF centre = QRectF(rect()).center();
        for (const QPointF& offset : sparks) {
            // At an eased value of 0.5 the scale is 0.7: a spark of radius 2.1, half opaque,
            // halfway to its offset.
            const double scale = 0.4 + 0.6 * eased;
            painter.setOpacity(1 - eased);
            painter.drawEllipse(centre + offset * eased, 3 * scale, 3 * scale);
        }
        // Each paint asks for the next one, so the burst runs only as long as this holds and costs
        // no frames once p reaches 1.
        if (p < 1 && env.animates())
            WindowTimeline::of(this)->requestFrame(this);
    }
    // Comes last so that the card covers the sparks near the centre. The painter above is already
    // gone here, as Qt allows one active painter per widget.
    GlassCard::paintEvent(event);
}

ToastController::ToastController(std::shared_ptr<SessionTimer> timer, std::shared_ptr<Compositor> compositor,
                                 QObject* parent)
    : QObject(parent),
      m_window(new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                        Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)),
      m_fade(new QVariantAnimation(this)) {
    // Showing the toast must not take the focus from the window the user is typing in.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setAttribute(Qt::WA_TranslucentBackground);
    m_window->setObjectName(QStringLiteral("rewardToast"));
    new QVBoxLayout(m_window.get());
    // The view has to fill the window exactly, because present() sizes the window from the view
    // alone.
    m_window->layout()->setContentsMargins(0, 0, 0, 0);
    new WindowCut(m_window.get(), std::move(compositor));
    // The timing counts in seconds and the animation in milliseconds: 0.25 becomes 250. Both use
    // the same constant, so the hide falls at the end of the fade.
    m_fade->setDuration(int(RewardToastTiming::fade * 1000));
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_window->setWindowOpacity(value.toDouble()); });
    // The hooks hold this object. m_timing is declared after m_window and so destroyed before it,
    // cancelling its scheduled calls while the window still exists.
    m_timing = std::make_unique<RewardToastTiming>(std::move(timer),
                                                   RewardToastTiming::Hooks{[this](const Reward& r) {
                                                                                if (m_showNow)
                                                                                    m_showNow(r);
                                                                            },
                                                                            [this] { m_fade->start(); },
                                                                            [this] { m_window->hide(); }});
}

ToastController::~ToastController() = default;

void ToastController::schedule(const Reward& reward, double delay,
                               std::function<void(const Reward&)> showNow) {
    // Replaced at once, even while an older reward is waiting; the next line cancels that reward,
    // so it cannot reach the new callback.
    m_showNow = std::move(showNow);
    m_timing->schedule(reward, delay);
}

RewardToastView* ToastController::view() const {
    // The layout still holds the last view after a hide, so visibility decides. A hidden view
    // needs no restyle either, since present() builds a new one.
    if (!m_window->isVisible())
        return nullptr;
    QLayoutItem* item = m_window->layout()->itemAt(0);
    return item ? qobject_cast<RewardToastView*>(item->widget()) : nullptr;
}

void ToastController::restyle(const ThemeEnvironment& environment) {
    if (RewardToastView* shown = view())
        setThemeEnvironment(shown, environment);
}

// Starts no timer itself: the fade and the hide come from RewardToastTiming::show().
void ToastController::present(const Reward& reward, const std::optional<QRect>& panelFrame,
                              const ThemeEnvironment& environment) {
    // A fade still running would go on lowering the opacity of the new toast.
    m_fade->stop();
    // takeAt() only detaches the item, so the widget and the item are both deleted by hand. This
    // keeps at most one view, at index 0, where view() looks.
    if (QLayoutItem* old = m_window->layout()->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    auto* view = new RewardToastView(reward, m_window.get());
    setThemeEnvironment(view, environment);
    popIn(view, 0); // the first element of its entrance
    m_window->layout()->addWidget(view);
    const QSize size = view->wholeSize();

    // Placement happens in desk space (y up), like the panel's.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // The pointer may lie on no screen, for example in a gap between two monitors.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const double primaryHeight =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : 0;
    const DeskGeometry desk{primaryHeight};
    const QRectF visible = screen ? desk.toDesk(QRectF(screen->availableGeometry())) : QRectF();
    const std::optional<QRectF> anchor =
        panelFrame ? std::optional(desk.toDesk(QRectF(*panelFrame))) : std::nullopt;
    // The size includes the transparent margins, so it is the whole toast, not the visible glass,
    // that is placed and kept on screen.
    const QPointF origin =
        RewardToastLayout::origin(QSizeF(size), anchor, desk.toDesk(QPointF(QCursor::pos())), visible);
    const QRectF frame = desk.toQt(QRectF(origin, QSizeF(size)));
    m_window->setGeometry(frame.toRect());
    // Undoes what an earlier fade left; after a finished one the window would otherwise appear
    // fully transparent.
    m_window->setWindowOpacity(1);
    m_window->show();
    m_window->raise();
}

} // namespace corvane
