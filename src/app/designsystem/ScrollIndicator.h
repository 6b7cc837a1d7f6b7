#pragma once

#include "design/CorvanePalette.h"

#include <QColor>
#include <functional>

class QAbstractScrollArea;

namespace corvane {

// The vertical scroll indicator of the panel's scroll areas: a thin rounded thumb that lies over the right
// edge of the content instead of beside it, with no arrows and no track. Since it never narrows the
// content, whether a text scrolls does not change the width the text is laid out at. Nothing shows while
// there is nothing to scroll, so an area may keep its bar always on (as needed, Qt measures the content once
// more at a narrower width for a bar that takes none). `thumb` gives the
// thumb's colour when it paints, so it follows the palette of the view around it.
// Threads: GUI thread.
namespace ScrollIndicator {

inline constexpr int width = 8;

void install(QAbstractScrollArea* area, std::function<QColor()> thumb);
// The thumb's colour in a view of `palette`: its muted text, lighter still.
QColor thumbColour(const CorvanePalette& palette);

} // namespace ScrollIndicator

} // namespace corvane
