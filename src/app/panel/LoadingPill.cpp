/*
 * Draws the loading capsule, an orb on a dark disc beside status words that take turns under a
 * moving highlight, along with the helpers that paint the disc and one status line. LoadingPill is
 * the glass card; its inner Content widget sets its own size and paints everything on the glass.
 * Each paint works out its picture from the environment's clock and, while animation is on,
 * requests the next frame.
 */
#include "panel/LoadingPill.h"

#include "design/CorvaneBrand.h"
#include "design/CorvaneMetrics.h"
#include "design/CorvaneType.h"
#include "design/StatusCycle.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/ShadowSpill.h"
#include "designsystem/ShapeImages.h"
#include "designsystem/WindowTimeline.h"
#include "orb/OrbPainter.h"
#include "orb/OrbPresets.h"
#include "panel/BlurredLayer.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace corvane {

namespace {
// Status texts and the cycling words redraw at most 30 times a second.
constexpr double textFrameInterval = 1.0 / 30.0;
constexpr double sweepPeriod = 1.6;
// Half the band's width, as a share of the text rectangle. It is less than the 0.25 by which the
// sweep overshoots both ends, so the band is out of sight when the centre jumps back from -0.25 to
// 1.25.
constexpr double sweepHalfBand = 0.18;
// A still orb shows this instant, so that every still picture is the same.
constexpr double frozenOrbTime = 1.2;
} // namespace

QFont StatusText::font(double size) {
    return CorvaneType::font(size, QFont::DemiBold);
}

double StatusText::sweepCentre(double now) {
    const double p = std::fmod(now, sweepPeriod) / sweepPeriod;
    return 1.25 - 1.5 * (p < 0 ? p + 1 : p);
}

void StatusText::paint(QPainter& painter, const QRectF& rect, const QString& text, double size,
                       const ThemeEnvironment& environment) {
    const CorvanePalette& palette = environment.palette;
    painter.setFont(font(size));
    if (!environment.animates()) {
        painter.setPen(toQColor(palette.textLabel));
    } else {
        const double c = sweepCentre(environment.now());
        auto clamp = [](double x) { return std::max(0.0, std::min(x, 1.0)); };
        QLinearGradient gradient(rect.topLeft(), rect.topRight());
        gradient.setColorAt(0, toQColor(palette.textLabel));
        // The order of these calls matters. Stops beyond an edge are clamped onto it, and a later
        // stop at the same position replaces the earlier one: with a centre of 1.1 the bright
        // colour lands on 1 and is then overwritten by textLabel, so the line looks plain until
        // the band comes in.
        gradient.setColorAt(clamp(c - sweepHalfBand), toQColor(palette.textLabel));
        gradient.setColorAt(clamp(c), toQColor(palette.textPrimary));
        gradient.setColorAt(clamp(c + sweepHalfBand), toQColor(palette.textLabel));
        gradient.setColorAt(1, toQColor(palette.textLabel));
        painter.setPen(QPen(QBrush(gradient), 1));
    }
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// All three measures scale with the diameter: 36 gives 18, 9 and a downward offset of 7.92.
ShadowSpec OrbDisc::shadow(double diameter) {
    const double d = diameter;
    return {d / 2, 0.25 * d, QPointF(0, 0.22 * d), toQColor(CorvaneBrand::orbDiscShadow)};
}

void OrbDisc::paint(QPainter& painter, const QRectF& disc, double orbSize,
                    const ThemeEnvironment& environment, bool withShadow) {
    if (withShadow)
        GaussianShadow::paint(painter, disc, shadow(disc.width()));
    ShapeImages::paintCapsule(painter, disc, toQColor(CorvaneBrand::orbDisc)); // a circle: the disc is square

    using namespace orb;
    const ResolvedPreset preset = resolvePreset(OrbState::composing, OrbSize::px64);
    const std::optional<double> frozen =
        environment.usesStaticBackdrop ? std::optional(frozenOrbTime) : std::nullopt;
    const OrbTime time = orbTime(preset.speed, 1.0, environment.reducesMotion, frozen, environment.now());
    const QRectF target(disc.center() - QPointF(orbSize / 2, orbSize / 2), QSizeF(orbSize, orbSize));
    paintOrbFrame(painter, orbFrame(preset, 64, time.t), 64, target, true);
}

class LoadingPill::Content : public ThemedWidget {
public:
    explicit Content(QWidget* parent) : ThemedWidget(parent) {
        setFixedHeight(int(CorvaneMetrics::orbPillHeight));
        // Mouse events pass through to the widget beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The disc's shadow reaches beyond the capsule, over the card's own shadow.
        auto* spill = new ShadowSpill(this, true);
        spill->setShadow(OrbDisc::shadow(CorvaneMetrics::orbDisc));
        spill->setShape([this] { return discRect(); });
    }

    void setWords(const QStringList& words) {
        m_words = words;
        const QFontMetricsF metrics(StatusText::font(CorvaneType::orbStatus));
        double widest = 0;
        for (const QString& word : words)
            widest = std::max(widest, metrics.horizontalAdvance(word));
        // With a disc of 36 and a widest word of 120.4 this is 5 + 36 + 10 + 120.4 + 18 = 189.4,
        // rounded up to 190 so that the word still fits.
        setFixedWidth(int(std::ceil(leading + CorvaneMetrics::orbDisc + gap + widest + trailing)));
        update();
    }
    // Moves only the start time; the next animated paint counts the cycle from here.
    void restart() { m_start = environment().now(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeEnvironment& env = environment();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc = discRect();
        OrbDisc::paint(painter, disc, CorvaneMetrics::orbInDisc, env);

        const QRectF text(disc.right() + gap, 0, width() - disc.right() - gap - trailing, height());
        const int count = int(m_words.size());
        if (count <= 1 || !env.animates()) {
            // value(0) yields an empty string when there are no words, where indexing would go out
            // of range. With animation off the first word stands for the whole cycle.
            StatusText::paint(painter, text, m_words.value(0), CorvaneType::orbStatus, env);
        } else {
            // Until a start is set, the first animated paint counts as 0 seconds and then becomes
            // the start.
            const double elapsed = env.now() - m_start.value_or(env.now());
            if (!m_start)
                m_start = env.now();
            // Several words can be visible at once during a change, each with its own opacity,
            // offset and blur. Saving and restoring the painter keeps one word's opacity from
            // reaching the next.
            for (int i = 0; i < count; ++i) {
                const StatusCycle::Appearance a = StatusCycle::appearance(i, count, elapsed);
                if (a.opacity <= 0)
                    continue;
                painter.save();
                painter.setOpacity(a.opacity);
                const QRectF place = text.translated(0, a.offsetY);
                paintBlurred(painter, place, a.blur, [&](QPainter& p) {
                    StatusText::paint(p, place, m_words[i], CorvaneType::orbStatus, env);
                });
                painter.restore();
            }
        }
        // Requested for a single word too, since the orb and the highlight move as well.
        if (env.animates())
            WindowTimeline::of(this)->requestFrame(this, textFrameInterval);
    }

private:
    QRectF discRect() const {
        const double d = CorvaneMetrics::orbDisc;
        return {leading, (height() - d) / 2, d, d};
    }

    static constexpr double leading = 5;
    static constexpr double gap = 10;
    static constexpr double trailing = 18;
    QStringList m_words;
    std::optional<double> m_start;
};

// A radius of half the height makes the card a capsule.
LoadingPill::LoadingPill(QWidget* parent)
    : GlassCard(GlassStyle{CorvaneMetrics::orbPillHeight / 2, 22, 12, std::nullopt}, parent),
      m_content(new Content(this)) {
    setContent(m_content);
    setAccessibleName(QString());
}

void LoadingPill::setWords(const QStringList& words, const QString& spokenLabel) {
    GlassStyle s = style();
    s.fill = environment().palette.orbPillFill;
    // The style is set again only when the palette's fill differs from the one in use.
    if (s != style())
        setStyle(s);
    m_words = words;
    m_content->setWords(words);
    setAccessibleName(spokenLabel);
}

void LoadingPill::restart() {
    m_content->restart();
}

} // namespace corvane
