#include "designsystem/GlowHalo.h"

#include "designsystem/AccessibilityRoles.h"
#include "designsystem/DevicePixelRatio.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/HaloTiming.h"
#include "designsystem/RowBands.h"
#include "designsystem/WindowTimeline.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace corvane {

namespace GlowHalo {

namespace {

// Pixels per point at which the halo is drawn before being scaled up: about three pixels per standard
// deviation of the blur is indistinguishable from full resolution.
qreal workingRatio(qreal blur, qreal deviceRatio) {
    const qreal sigma = blur / 2;
    if (sigma < 1)
        return deviceRatio;
    return std::clamp<qreal>(3.0 / sigma, 0.125, deviceRatio);
}

constexpr int tableSize = 1024; // as Qt's gradient colour tables

// Qt's colour table for `stops`: a linear gradient from the middle of the first pixel to the middle of
// the last one samples entry i at pixel i. Kept for the last stops asked (they change with the palette).
const QRgb* colourTable(const QGradientStops& stops) {
    static QGradientStops lastStops;
    static QImage table;
    if (table.isNull() || stops != lastStops) {
        table = QImage(tableSize, 1, QImage::Format_ARGB32_Premultiplied);
        table.fill(Qt::transparent);
        QLinearGradient gradient(QPointF(0.5, 0), QPointF(tableSize - 0.5, 0));
        gradient.setStops(stops);
        QPainter painter(&table);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(table.rect(), gradient);
        lastStops = stops;
    }
    return reinterpret_cast<const QRgb*>(table.constScanLine(0));
}

// atan2 within about 1e-5 radians (Abramowitz and Stegun 4.4.49 on the octant's ratio), without branches.
inline float fastAtan2(float y, float x) {
    const float ax = std::abs(x), ay = std::abs(y);
    const float high = std::max(std::max(ax, ay), 1e-30f);
    const float a = std::min(ax, ay) / high, s = a * a;
    float r = a * (0.9998660f + s * (-0.3302995f + s * (0.1801410f + s * (-0.0851330f + s * 0.0208351f))));
    r = ay > ax ? 1.57079637f - r : r;
    r = x < 0 ? 3.14159274f - r : r;
    return std::copysign(r, y);
}

// Each channel of a premultiplied pixel times a / 255, rounded as Qt's raster engine rounds it (two
// channels a lane of one 64-bit product).
inline QRgb multiplied(QRgb c, uint a) {
    quint64 t = ((quint64(c) | (quint64(c) << 24)) & 0x00ff00ff00ff00ffull) * a;
    t = ((t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8) & 0x00ff00ff00ff00ffull;
    return QRgb(uint(t) | uint(t >> 24));
}

// One pixel of the colouring: the gradient's entry at the pixel's angle, times the pixel's alpha.
inline QRgb conicPixel(QRgb pixel, float dy, float dx, float offset, float scale, const QRgb* colours) {
    const int i = int(offset - fastAtan2(dy, dx) * scale) & (tableSize - 1);
    return multiplied(colours[i], uint(qAlpha(pixel)));
}

#if defined(__x86_64__)
// Channels in 16-bit lanes times alpha / 255, rounded as multiplied() rounds them.
[[gnu::target("avx2")]] inline __m256i timesAlpha(__m256i channels, __m256i alpha, __m256i half) {
    __m256i t = _mm256_mullo_epi16(channels, alpha);
    t = _mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), half);
    return _mm256_srli_epi16(t, 8);
}

// Eight pixels of a row at a time, with the same float operations in the same order as conicPixel (no fused
// multiply-adds), so both give the same pixels.
[[gnu::target("avx2")]] void colourRowAvx2(QRgb* row, const float* dxs, int count, float dy, float offset,
                                           float scale, const QRgb* colours) {
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 ady = _mm256_set1_ps(std::abs(dy));
    const __m256 dySign = _mm256_set1_ps(std::copysign(0.0f, dy));
    const __m256 tiny = _mm256_set1_ps(1e-30f), zero = _mm256_setzero_ps();
    const __m256 c0 = _mm256_set1_ps(0.9998660f), c1 = _mm256_set1_ps(-0.3302995f),
                 c2 = _mm256_set1_ps(0.1801410f), c3 = _mm256_set1_ps(-0.0851330f),
                 c4 = _mm256_set1_ps(0.0208351f);
    const __m256 halfPi = _mm256_set1_ps(1.57079637f), pi = _mm256_set1_ps(3.14159274f);
    const __m256 offsets = _mm256_set1_ps(offset), scales = _mm256_set1_ps(scale);
    const __m256i entries = _mm256_set1_epi32(tableSize - 1);
    const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3,
                                            3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i half = _mm256_set1_epi16(0x80), noBytes = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256 dx = _mm256_loadu_ps(dxs + x);
        const __m256 adx = _mm256_and_ps(dx, absMask);
        const __m256 high = _mm256_max_ps(_mm256_max_ps(adx, ady), tiny);
        const __m256 a = _mm256_div_ps(_mm256_min_ps(adx, ady), high);
        const __m256 sq = _mm256_mul_ps(a, a);
        __m256 r = _mm256_add_ps(_mm256_mul_ps(sq, c4), c3);
        r = _mm256_add_ps(_mm256_mul_ps(sq, r), c2);
        r = _mm256_add_ps(_mm256_mul_ps(sq, r), c1);
        r = _mm256_add_ps(_mm256_mul_ps(sq, r), c0);
        r = _mm256_mul_ps(a, r);
        r = _mm256_blendv_ps(r, _mm256_sub_ps(halfPi, r), _mm256_cmp_ps(ady, adx, _CMP_GT_OQ));
        r = _mm256_blendv_ps(r, _mm256_sub_ps(pi, r), _mm256_cmp_ps(dx, zero, _CMP_LT_OQ));
        r = _mm256_or_ps(r, dySign); // r is not negative: this is copysign
        const __m256i index =
            _mm256_and_si256(_mm256_cvttps_epi32(_mm256_sub_ps(offsets, _mm256_mul_ps(r, scales))), entries);
        const __m256i colour = _mm256_i32gather_epi32(reinterpret_cast<const int*>(colours), index, 4);
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
        const __m256i alpha = _mm256_shuffle_epi8(pixels, alphas);
        const __m256i low =
            timesAlpha(_mm256_unpacklo_epi8(colour, noBytes), _mm256_unpacklo_epi8(alpha, noBytes), half);
        const __m256i up =
            timesAlpha(_mm256_unpackhi_epi8(colour, noBytes), _mm256_unpackhi_epi8(alpha, noBytes), half);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm256_packus_epi16(low, up));
    }
    for (; x < count; ++x)
        row[x] = conicPixel(row[x], dy, dxs[x], offset, scale, colours);
}

bool vectorsAvailable() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#else
bool vectorsAvailable() {
    return false;
}
#endif

bool usesVectors = true;

} // namespace

void setUsesVectors(bool uses) {
    usesVectors = uses;
}

void colourConical(QImage& image, const QRect& pixels, QPointF centre, qreal ratio, double angle,
                   const QGradientStops& stops) {
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    const QRect area = pixels & image.rect();
    if (area.isEmpty())
        return;
    const QRgb* colours = colourTable(stops);
    // Qt's entry is int((1 - (atan2 + start) / 2pi) * 1023 + 0.5) modulo the table: the constant part is
    // folded into one offset, kept small so that float holds the sum to a fraction of an entry.
    const double perRadian = (tableSize - 1) / (2 * M_PI);
    const float offset =
        float(std::fmod((tableSize - 1) * (1 - qDegreesToRadians(angle) / (2 * M_PI)) + 0.5, tableSize) +
              4 * tableSize);
    const float step = float(1 / ratio), scale = float(perRadian);
    // Every row has the same horizontal distances, summed step by step from the left.
    std::vector<float> dxs(std::size_t(area.width()));
    float dx = float((area.left() + 0.5) / ratio - centre.x());
    for (float& d : dxs) {
        d = dx;
        dx += step;
    }
    const bool vectors = usesVectors && vectorsAvailable();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y)) + area.left();
        const float dy = float((y + 0.5) / ratio - centre.y());
#if defined(__x86_64__)
        if (vectors) {
            colourRowAvx2(row, dxs.data(), area.width(), dy, offset, scale, colours);
            continue;
        }
#endif
        for (int x = 0; x < area.width(); ++x)
            row[x] = conicPixel(row[x], dy, dxs[std::size_t(x)], offset, scale, colours);
    }
}

QList<QColor> gradientColours(const CorvanePalette& palette) {
    QList<QColor> colours;
    for (const RGBA& c : palette.glow)
        colours << toQColor(c);
    if (!colours.isEmpty())
        colours << colours.first();
    return colours;
}

QGradientStops clockwiseStops(const QList<QColor>& colours) {
    // QConicalGradient runs counter-clockwise; a clockwise gradient is its mirror.
    QGradientStops stops;
    const qsizetype n = colours.size();
    for (qsizetype i = n - 1; i >= 0; --i)
        stops << QGradientStop(n == 1 ? 0.0 : 1.0 - double(i) / double(n - 1), colours[i]);
    return stops;
}

double opacity(const GlowHaloStyle& style, const CorvanePalette& palette) {
    return style.opacity.value_or(palette.glowOpacity);
}

double angle(const GlowHaloStyle& style, const ThemeEnvironment& environment, double now) {
    const double period = HaloTiming::period(style.revolution, environment.palette.isDark);
    return HaloTiming::angle(now, period, environment.reducesMotion, environment.usesStaticBackdrop);
}

bool turns(const GlowHaloStyle& style, const ThemeEnvironment& environment) {
    const double period = HaloTiming::period(style.revolution, environment.palette.isDark);
    return HaloTiming::turns(period, environment.reducesMotion, environment.usesStaticBackdrop);
}

qreal spread(const GlowHaloStyle& style) {
    return GaussianShadow::extent(style.blur, {}).left();
}

void paint(QPainter& painter, const QRectF& rect, const GlowHaloStyle& style,
           const ThemeEnvironment& environment, double now, const std::optional<QRegion>& visible) {
    const QList<QColor> colours = gradientColours(environment.palette);
    const double alpha = opacity(style, environment.palette);
    if (colours.isEmpty() || rect.isEmpty() || alpha <= 0)
        return;
    const qreal ratio = workingRatio(style.blur, devicePixelRatio(painter));
    // The blurred shape in white: its alpha is the halo's coverage.
    const QImage mask =
        GaussianShadow::image(rect.size(), {style.radius, style.blur, {}, Qt::white, false}, ratio);
    const QPointF origin =
        rect.topLeft() + GaussianShadow::imageOrigin({style.radius, style.blur, {}, Qt::white, false});

    // The layer is coloured in its own pixels, drawn below by its size in pixels.
    QImage layer = mask.copy();
    layer.setDevicePixelRatio(1);
    // A covered halo is coloured only where it is seen, with the two pixels around that smooth scaling reads.
    QRegion seen(layer.rect());
    if (visible) {
        seen = {};
        for (const QRect& part : *visible)
            seen += QRectF((QPointF(part.topLeft()) - origin) * ratio, QSizeF(part.size()) * ratio)
                        .toAlignedRect()
                        .adjusted(-2, -2, 2, 2);
        seen &= layer.rect();
    }
    const QGradientStops stops = clockwiseStops(colours);
    const double start = -angle(style, environment, now);
    for (const QRect& part : seen)
        colourConical(layer, part, rect.center() - origin, ratio, start, stops);
    painter.save();
    painter.setOpacity(painter.opacity() * alpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF target(origin, QSizeF(layer.size()) / ratio);
    if (!visible) {
        painter.drawImage(target, layer);
    } else {
        // Each pixel is sampled where it lies whatever the clip, so the pieces meet as in one draw.
        const QRegion clip = painter.hasClipping() ? *visible & painter.clipRegion() : *visible;
        for (const QRect& part : clip)
            for (const QRectF& band : RowBands::bands(painter, part)) {
                painter.setClipRect(band & QRectF(part));
                painter.drawImage(target, layer);
            }
    }
    painter.restore();
}

} // namespace GlowHalo

GlowHaloView::GlowHaloView(const GlowHaloStyle& style, QWidget* parent)
    : ThemedWidget(parent), m_style(style) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

void GlowHaloView::setStyle(const GlowHaloStyle& style) {
    if (style == m_style)
        return;
    m_style = style;
    update();
}

QRectF GlowHaloView::haloRect() const {
    const qreal s = GlowHalo::spread(m_style);
    return QRectF(rect()).adjusted(s, s, -s, -s);
}

void GlowHaloView::setCover(const GlassCard* card) {
    m_cover = card;
}

QRegion GlowHaloView::visibleRegion() const {
    QRegion visible(rect());
    if (m_cover && m_cover->window() == window())
        visible -= m_cover->opaqueRegion().translated(m_cover->mapTo(window(), QPoint()) -
                                                      mapTo(window(), QPoint()));
    return visible;
}

void GlowHaloView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRegion visible = visibleRegion();
    // A repaint of the card above reaches the halo too: only what it exposes of the halo is coloured.
    const QRegion exposed = visible & event->region();
    if (!exposed.isEmpty())
        GlowHalo::paint(painter, haloRect(), m_style, environment(), environment().now(),
                        exposed == QRegion(rect()) ? std::nullopt : std::optional(exposed));
    // Its next frame repaints what shows of it, not all that lies above it.
    if (GlowHalo::turns(m_style, environment()))
        WindowTimeline::of(this)->requestFrame(this, WindowTimeline::loopInterval, visible);
}

} // namespace corvane
