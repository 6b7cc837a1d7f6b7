/*
 * Lays out a row of segments on a rounded track and slides a plate under the selected one. Pure
 * geometry functions turn the spec, title widths and available width into rectangles, which the
 * widget recomputes on demand rather than storing. The track paints itself and the plate, while
 * child buttons on top paint the titles and report clicks. A change of spec, size or selection
 * ends in movePlate(), which refreshes the titles' looks and sets where the plate goes; painting
 * then asks for frames while it moves.
 */
#include "designsystem/SegmentedTrack.h"

#include "design/ContinuousCorners.h"
#include "design/CorvaneMotion.h"
#include "design/CorvaneType.h"
#include "designsystem/AccessibilityRoles.h"
#include "designsystem/GaussianShadow.h"
#include "designsystem/WindowTimeline.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace corvane {

namespace SegmentedTrackGeometry {

namespace {
constexpr qreal radiusShare = 0.3;
constexpr qreal paddingShare = 0.85;
} // namespace

// Without a radius in the spec, a height of 30 gives 9.
qreal plateRadius(const SegmentedTrackSpec& spec) {
    return spec.plateRadius.value_or(spec.height * radiusShare);
}

// Adding the inset makes the track's corners run parallel to the plate's: 9 with an inset of 3
// gives 12.
qreal trackRadius(const SegmentedTrackSpec& spec) {
    return spec.inset + plateRadius(spec);
}

qreal segmentPadding(const SegmentedTrackSpec& spec) {
    // Filling segments share out the given width, so padding would only raise the natural width.
    if (spec.fillsWidth)
        return 0;
    return spec.segmentPadding.value_or(spec.fontSize * paddingShare);
}

QFont titleFont(const SegmentedTrackSpec& spec, bool selected) {
    return CorvaneType::font(spec.fontSize,
                             spec.titleWeight.value_or(selected ? QFont::DemiBold : QFont::Medium));
}

// Returns a pointer to a palette member, not a colour, so the caller looks it up in the palette
// current when it paints.
RGBA CorvanePalette::*titleRole(const SegmentedTrackSpec& spec, bool selected) {
    return selected ? &CorvanePalette::segmentSelectedText : spec.unselectedText;
}

QList<qreal> titleWidths(const SegmentedTrackSpec& spec) {
    const QFontMetricsF on(titleFont(spec, true)), off(titleFont(spec, false));
    QList<qreal> widths;
    // The wider of the two weights is taken, so that a segment keeps its size when its title
    // becomes selected.
    for (const auto& segment : spec.segments)
        widths << std::max(on.horizontalAdvance(segment.title), off.horizontalAdvance(segment.title));
    return widths;
}

// Titles of 40 and 60 with padding 10, inset 2 and no minimum give segments of 60 and 80, starting
// at 2 and 62, in a track 144 wide. If the spec fills its width instead, the padding is 0 and a
// width of 204 gives two segments of 100.
Layout layout(const SegmentedTrackSpec& spec, const QList<qreal>& titleWidths, qreal width) {
    const qreal lineHeight = QFontMetricsF(titleFont(spec, true)).height();
    const qreal segmentHeight = std::max(spec.height, lineHeight);
    const qreal padding = segmentPadding(spec);
    Layout out;
    qreal x = spec.inset;
    const qsizetype n = spec.segments.size();
    qreal natural = 0;
    auto ideal = [&](qsizetype i) {
        return std::max(titleWidths.value(i) + 2 * padding, spec.minimumSegmentWidth);
    };
    for (qsizetype i = 0; i < n; ++i)
        natural += ideal(i);
    // A filling track narrower than its natural width is laid out at the natural width and so runs
    // past the width given.
    const qreal inner = spec.fillsWidth ? std::max(natural, width - 2 * spec.inset) : natural;
    for (qsizetype i = 0; i < n; ++i) {
        const qreal w = spec.fillsWidth ? inner / qreal(n) : ideal(i);
        out.segments << QRectF(x, spec.inset, w, segmentHeight);
        x += w;
    }
    // With no segments only the insets remain, in both directions.
    out.size = {inner + 2 * spec.inset, (n > 0 ? segmentHeight : 0) + 2 * spec.inset};
    return out;
}

} // namespace SegmentedTrackGeometry

// One segment: its title, clicks on its whole frame, and its accessible label and selected state.
class SegmentButton : public QAbstractButton {
public:
    SegmentButton(SegmentedTrack* track, int index) : QAbstractButton(track), m_track(track), m_index(index) {
        // Reachable with the Tab key, while a click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::TabFocus);
    }

    void setSelectedLook(bool selected) {
        m_selected = selected;
        setAccessibleSelected(this, selected);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The theme is read from the track at each paint, so the button keeps no colours that
        // could go stale.
        const CorvanePalette& palette = m_track->environment().palette;
        QPainter painter(this);
        painter.setFont(SegmentedTrackGeometry::titleFont(m_track->spec(), m_selected));
        painter.setPen(toQColor(palette.*SegmentedTrackGeometry::titleRole(m_track->spec(), m_selected)));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

private:
    SegmentedTrack* m_track;
    int m_index;
    bool m_selected = false;
};

SegmentedTrack::SegmentedTrack(const SegmentedTrackSpec& spec, QWidget* parent)
    : ThemedWidget(parent), m_spec(spec) {
    setSizePolicy(spec.fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
}

void SegmentedTrack::setSpec(const SegmentedTrackSpec& spec) {
    // An equal spec must stop here, as a rebuild makes new buttons and puts the plate in place
    // without a slide.
    if (spec == m_spec)
        return;
    m_spec = spec;
    setSizePolicy(spec.fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    rebuild();
}

void SegmentedTrack::rebuild() {
    setAccessibleName(m_spec.label);
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < m_spec.segments.size(); ++i) {
        auto* button = new SegmentButton(this, i);
        button->setText(m_spec.segments[i].title);
        const QVariant value = m_spec.segments[i].value;
        // A click only reports the segment's value, captured by copy; the plate stays put until
        // setSelection() is called.
        connect(button, &QAbstractButton::clicked, this, [this, value] { emit segmentClicked(value); });
        // A child added to a parent already on screen stays hidden until it is shown explicitly.
        button->show();
        m_buttons << button;
    }
    updateGeometry();
    placeSegments();
    movePlate(false);
}

bool SegmentedTrack::isSelected(int index) const {
    // An invalid selection matches nothing, even a segment whose own value is invalid. Segments
    // with equal values are all selected together.
    return index >= 0 && index < m_spec.segments.size() && m_selection.isValid() &&
           m_spec.segments[index].value == m_selection;
}

void SegmentedTrack::setSelection(const QVariant& value) {
    // Validity is compared as well, because isSelected() treats an invalid value as no selection
    // at all.
    if (value == m_selection && value.isValid() == m_selection.isValid())
        return;
    m_selection = value;
    movePlate(!environment().reducesMotion);
}

SegmentedTrackGeometry::Layout SegmentedTrack::currentLayout() const {
    return SegmentedTrackGeometry::layout(m_spec, SegmentedTrackGeometry::titleWidths(m_spec), width());
}

QList<QRectF> SegmentedTrack::segmentRects() const {
    return currentLayout().segments;
}

void SegmentedTrack::placeSegments() {
    const QList<QRectF> rects = segmentRects();
    // Rounded outwards to whole pixels, so a segment from 2 to 62.5 gets a button up to 63 and
    // neighbours may overlap by a pixel.
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(rects.value(i).toAlignedRect());
}

// Updates every button's look, then sends the plate to the first selected segment, or hides it
// when there is none.
void SegmentedTrack::movePlate(bool animated) {
    const QList<QRectF> rects = segmentRects();
    int first = -1;
    for (int i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setSelectedLook(isSelected(i));
        if (first < 0 && isSelected(i))
            first = i;
    }
    const bool wasShown = m_plateShown;
    m_plateShown = first >= 0;
    if (m_plateShown) {
        const double now = environment().now();
        // A plate that was hidden has no meaningful place to slide from, so it appears directly at
        // its segment.
        if (animated && wasShown) {
            const MotionTiming spring = MotionTiming::spring(CorvaneMotion::selectionSpring);
            m_plateLeft.animateTo(rects[first].left(), now, spring);
            m_plateWidth.animateTo(rects[first].width(), now, spring);
        } else {
            m_plateLeft.setImmediately(rects[first].left());
            m_plateWidth.setImmediately(rects[first].width());
        }
    }
    update();
}

std::optional<QRectF> SegmentedTrack::plateRect(double now) const {
    if (!m_plateShown)
        return std::nullopt;
    const QList<QRectF> rects = segmentRects();
    const qreal top = m_spec.inset;
    // Only the left edge and width are animated; the height comes straight from the layout, where
    // a tall line of text can exceed the spec's height.
    const qreal height = rects.isEmpty() ? m_spec.height : rects.first().height();
    return QRectF(m_plateLeft.value(now), top, m_plateWidth.value(now), height);
}

QSize SegmentedTrack::sizeHint() const {
    const QSizeF s = SegmentedTrackGeometry::layout(m_spec, SegmentedTrackGeometry::titleWidths(m_spec)).size;
    // The small subtraction absorbs rounding error in the sums, so that 144.0000000001 gives 144
    // and not 145.
    return {int(std::ceil(s.width() - 1e-6)), int(std::ceil(s.height() - 1e-6))};
}

QSize SegmentedTrack::minimumSizeHint() const {
    return sizeHint();
}

void SegmentedTrack::resizeEvent(QResizeEvent* event) {
    ThemedWidget::resizeEvent(event);
    placeSegments();
    // On a resize the plate jumps with its segment, ending any slide, since the old targets no
    // longer match the layout.
    movePlate(false);
}

void SegmentedTrack::paintEvent(QPaintEvent*) {
    const CorvanePalette& palette = environment().palette;
    const double now = environment().now();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRect(rect(), SegmentedTrackGeometry::trackRadius(m_spec)),
                     toQColor(palette.trackFill));

    const qreal radius = SegmentedTrackGeometry::plateRadius(m_spec);
    auto plate = [&](const QRectF& r) {
        // The shadow goes under the plate's fill, so it is painted first, and only with a light
        // palette.
        if (m_spec.plateShadow && !palette.isDark)
            GaussianShadow::paint(painter, r, {radius, 1.5, {0, 1}, QColor(0, 0, 0, 38), false});
        painter.fillPath(continuousRoundedRect(r, radius), toQColor(palette.segmentSelectedFill));
    };
    const QList<QRectF> rects = segmentRects();
    bool first = true;
    for (int i = 0; i < rects.size(); ++i) {
        if (!isSelected(i))
            continue;
        // The first selected segment gets the sliding plate, others of equal value a still one.
        // The optional holds a value here because movePlate() marks the plate as shown whenever a
        // segment is selected.
        plate(first ? *plateRect(now) : rects[i]);
        first = false;
    }
    if (m_plateLeft.isAnimating(now) || m_plateWidth.isAnimating(now))
        WindowTimeline::of(this)->requestFrame(this);
}

} // namespace corvane
