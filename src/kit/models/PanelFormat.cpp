/*
 * Sizes a trimmed text by graphemes: 140 is still a sentence, 141 to 500 a paragraph, 501 long.
 */
#include "kit/models/PanelFormat.h"

#include "kit/text/TextRules.h"

namespace corvane {

PanelFormat panelFormatOf(QStringView text) {
    const qsizetype count = text::graphemeCount(text::trimmedView(text));
    if (count < 141)
        return PanelFormat::sentence;
    if (count < 501)
        return PanelFormat::paragraph;
    return PanelFormat::long_;
}

} // namespace corvane
