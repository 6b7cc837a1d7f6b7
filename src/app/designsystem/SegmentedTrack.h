#pragma once

#include "design/MotionTiming.h"
#include "designsystem/ThemedWidget.h"

#include <QFont>
#include <QList>
#include <QVariant>
#include <optional>

namespace corvane {

// The interface's own segmented control: a rounded track with a row of text segments, the selected one
// on a raised plate that slides to a new selection. The track keeps no selection of its own: the caller
// passes the current value in (setSelection) and hears every click, including one on the selected
// segment, through `segmentClicked`.
//
//   ╭──────────────────────────────╮  inset on all four sides; track radius = inset + plate radius
//   │ ╭─────────╮                  │  plate radius height × 0.3 unless given, soft shadow on light only
//   │ │ Corriger│ Traduire Reformuler│  segment: title + padding (fontSize × 0.85 unless given; none when
//   │ ╰─────────╯                  │  the segments fill the width and share it equally), at least the
//   ╰──────────────────────────────╯  minimum segment width
struct SegmentedTrackSpec {
    struct Segment {
        QVariant value;
        QString title; // a segment's identity: titles are distinct within a track
        bool operator==(const Segment&) const = default;
    };

    QString label; // accessible name of the whole track; not drawn
    QList<Segment> segments;
    qreal height = 30;
    qreal fontSize = 13;
    bool fillsWidth = false;
    qreal inset = 3;
    std::optional<qreal> segmentPadding;
    std::optional<qreal> plateRadius; // absent: height × 0.3; the track's corners stay parallel to it
    qreal minimumSegmentWidth = 0;    // a floor on each segment's width, padding included
    // One weight for every title; absent: semibold when selected, medium otherwise.
    std::optional<QFont::Weight> titleWeight;
    RGBA CorvanePalette::*unselectedText = &CorvanePalette::textMuted;
    bool plateShadow = true; // the light palette's soft shadow under the plate (never in the dark one)

    bool operator==(const SegmentedTrackSpec&) const = default;
};

namespace SegmentedTrackGeometry {

qreal plateRadius(const SegmentedTrackSpec& spec);
qreal trackRadius(const SegmentedTrackSpec& spec);
qreal segmentPadding(const SegmentedTrackSpec& spec);
QFont titleFont(const SegmentedTrackSpec& spec, bool selected);
RGBA CorvanePalette::*titleRole(const SegmentedTrackSpec& spec, bool selected);
// Widths of the titles, the widest of their selected and unselected looks, so nothing jumps.
QList<qreal> titleWidths(const SegmentedTrackSpec& spec);

struct Layout {
    QSizeF size;            // of the whole track
    QList<QRectF> segments; // one frame per segment, left to right
};
// The track's ideal layout, or, when the segments fill the width, its layout in `width`.
Layout layout(const SegmentedTrackSpec& spec, const QList<qreal>& titleWidths, qreal width = 0);

} // namespace SegmentedTrackGeometry

class SegmentButton;

class SegmentedTrack : public ThemedWidget {
    Q_OBJECT
public:
    explicit SegmentedTrack(const SegmentedTrackSpec& spec, QWidget* parent = nullptr);

    void setSpec(const SegmentedTrackSpec& spec);
    const SegmentedTrackSpec& spec() const { return m_spec; }
    // The caller's value; a change slides the plate with the selection spring (at once under reduce motion).
    void setSelection(const QVariant& value);
    const QVariant& selection() const { return m_selection; }
    bool isSelected(int index) const;

    // Where the plate of the first selected segment stands now, if any.
    std::optional<QRectF> plateRect(double now) const;
    QList<QRectF> segmentRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void segmentClicked(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void placeSegments();
    void movePlate(bool animated);
    SegmentedTrackGeometry::Layout currentLayout() const;

    SegmentedTrackSpec m_spec;
    QVariant m_selection;
    QList<SegmentButton*> m_buttons;
    bool m_plateShown = false;
    AnimatedValue m_plateLeft;
    AnimatedValue m_plateWidth;
};

} // namespace corvane
