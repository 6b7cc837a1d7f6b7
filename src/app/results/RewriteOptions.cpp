/*
 * Builds the tone row and the style chips as new widgets without a parent, so the caller has to
 * place or own them. Each reads its selection once, while building, and keeps no model of it. A
 * click goes straight to onSelect with the enum value, and what happens next is up to that
 * callback.
 */
#include "results/RewriteOptions.h"

#include "designsystem/SegmentedTrack.h"
#include "results/WrappingRow.h"

namespace corvane {

QWidget* toneRow(Tone selection, std::function<void(Tone)> onSelect) {
    auto* row = new QWidget;
    auto* layout = hbox(12);
    row->setLayout(layout);
    layout->addWidget(textView(QStringLiteral("Ton"), 13, FontWeight::medium, &CorvanePalette::textPrimary),
                      0, Qt::AlignVCenter);
    layout->addSpacing(8);
    SegmentedTrackSpec spec;
    spec.label = QStringLiteral("Ton");
    // The enum travels as an int inside the segment's QVariant. The selection below and the click
    // handler use the same encoding, so all three have to change together.
    for (Tone tone : allCases<Tone>())
        spec.segments.append({QVariant::fromValue(int(tone)), title(tone)});
    spec.height = 26;
    spec.fontSize = 12;
    spec.fillsWidth = false;
    spec.inset = 3;
    auto* track = new SegmentedTrack(spec);
    track->setSelection(QVariant::fromValue(int(selection)));
    // The row is the connection's context, so the handler ends with it. onSelect is moved into the
    // lambda and is empty for any later use in this function.
    QObject::connect(
        track, &SegmentedTrack::segmentClicked, row,
        [onSelect = std::move(onSelect)](const QVariant& value) { onSelect(Tone(value.toInt())); });
    layout->addWidget(track);
    layout->addStretch(1);
    return row;
}

QWidget* styleChips(RephraseStyle selection, std::function<void(RephraseStyle)> onSelect) {
    auto* chips = new QWidget;
    chips->setAccessibleName(QStringLiteral("Style"));
    auto* row = new WrappingRow(6, chips);
    for (RephraseStyle style : allCases<RephraseStyle>()) {
        // One test drives the fill, the label ink and the checked state, so the three agree when
        // the chip is built.
        const bool isOn = style == selection;
        auto* chip = new ShapeButton({isOn ? &CorvanePalette::toneOnFill : &CorvanePalette::trackFill,
                                      std::nullopt,
                                      1,
                                      -1,
                                      {12, 0, 12, 0},
                                      28});
        auto* label = textView(title(style), 12.5, FontWeight::semibold,
                               isOn ? &CorvanePalette::toneOnText : &CorvanePalette::toneOffText);
        label->setSingleLine(true);
        chip->row()->addWidget(label, 0, Qt::AlignVCenter);
        chip->adopt(label);
        chip->setFixedHeight(28);
        chip->setCheckable(true);
        chip->setChecked(isOn);
        chip->setAccessibleName(title(style));
        // Copied into each handler, not moved: the loop needs onSelect again for the next style.
        QObject::connect(chip, &QAbstractButton::clicked, chips, [onSelect, style] { onSelect(style); });
        row->addWidget(chip);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A narrower row wraps onto more lines, so the height has to be asked for a given width.
    policy.setHeightForWidth(true);
    chips->setSizePolicy(policy);
    return chips;
}

} // namespace corvane
