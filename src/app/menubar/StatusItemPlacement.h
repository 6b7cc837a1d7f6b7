#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace corvane::StatusItemPlacement {

// Where a popover of `size` opens for a tray icon at `icon` (global coordinates, top-left origin):
// centred under the icon when the icon sits in the upper half of its screen, centred above it
// otherwise (a panel at the bottom), 4 px away, kept inside `available` with a 4 px margin. With no
// icon geometry (the tray host does not report one) the pointer stands for the icon.
QPoint popoverOrigin(const QRect& icon, QSize size, const QRect& available);
QRect iconOrPointer(const QRect& icon, QPoint pointer);

} // namespace corvane::StatusItemPlacement
