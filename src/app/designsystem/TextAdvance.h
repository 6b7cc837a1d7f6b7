#pragma once

#include <QFont>
#include <QString>

namespace corvane {

// The advance of a one-line label in a font, as QFontMetricsF measures it. Measuring shapes the text each
// time; buttons, chips, key caps and the mode picker ask for the same few labels whenever a panel is built,
// laid out and painted, so the answers are kept (process-wide, a few hundred at most). GUI thread only.
qreal textAdvance(const QFont& font, const QString& text);

} // namespace corvane
