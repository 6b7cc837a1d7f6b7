#pragma once

#include <QString>
#include <QStringList>

namespace corvane::Paragraphs {

// The text cut at every line break, each piece trimmed, empty pieces dropped.
QStringList split(QStringView text);

// While a text is still being written its last paragraph may grow, so it is not counted.
qsizetype finishedCount(QStringView text, bool isComplete);

// "Paragraphe N sur M": the paragraph being written, never past the total.
QString progressLabel(qsizetype finished, qsizetype total);

} // namespace corvane::Paragraphs
