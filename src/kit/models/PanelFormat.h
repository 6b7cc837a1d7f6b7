#pragma once

#include <QStringView>

namespace corvane {

// The size class of a selected text, which decides the result layout and per-change review.
enum class PanelFormat { sentence, paragraph, long_ };

// Trimmed text measured in user-perceived characters: < 141 sentence, < 501 paragraph, else long.
PanelFormat panelFormatOf(QStringView text);

} // namespace corvane
