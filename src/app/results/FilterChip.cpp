/*
 * Paints a capsule button around one line of text that is shaped in advance through the list's
 * shared cache. The size hint and the painting use the same shaped line. The colours follow the
 * isOn given at construction, not the button's checked state, so a change of filter needs new
 * chips.
 */
#include "results/FilterChip.h"

#include "design/CorvaneType.h"
#include "designsystem/PressEffect.h"
#include "results/ResultBody.h"
#include "results/ResultParts.h"

#include <QPainter>

namespace corvane {

namespace {

const QFont& labelFont() {
    static const QFont font = CorvaneType::font(11, FontWeight::semibold);
    return font;
}

} // namespace

// The label's initialiser reads runs_ and, through ink(), isOn_; both must stay declared before
// label_ in the class.
FilterChip::FilterChip(const QString& text, bool isOn, ShapedLineCache& lines, QWidget* parent)
    : QAbstractButton(parent), runs_{StyledRun::plain(text)}, isOn_(isOn),
      label_(lines.line(runs_, labelFont(), ink())) {
    setAccessibleName(text);
    setCheckable(true);
    setChecked(isOn);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    PressEffect::install(this);
}

RGBA CorvanePalette::*FilterChip::ink() const {
    return isOn_ ? &CorvanePalette::inkButtonText : &CorvanePalette::toneOffText;
}

QSize FilterChip::sizeHint() const {
    // The padding adds 16 to the width and 6 to the height: a 40 by 14 label gives a 56 by 20
    // chip.
    return label_->size().grownBy(padding);
}

void FilterChip::paintEvent(QPaintEvent*) {
    const CorvanePalette& palette = ResultBody::themeOf(this).palette;
    if (!(palette == label_->palette())) // painted elsewhere than its list said: the label follows
        label_ = std::make_shared<const ShapedLine>(runs_, labelFont(), ink(), palette);
    QPainter painter(this);
    paintShape(painter, rect(), -1,
               toQColor(palette.*(isOn_ ? &CorvanePalette::inkButtonFill : &CorvanePalette::trackFill)),
               std::nullopt, 1);
    painter.setRenderHint(QPainter::TextAntialiasing);
    label_->draw(painter, rect().marginsRemoved(padding));
}

} // namespace corvane
