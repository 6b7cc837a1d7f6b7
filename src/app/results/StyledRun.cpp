/*
 * Appends without separators, so offsets in the result follow run lengths.
 */
#include "results/StyledRun.h"

namespace corvane {

QString plainText(const StyledText& runs) {
    QString text;
    for (const StyledRun& run : runs)
        text += run.text;
    return text;
}

} // namespace corvane
