/*
 * Compares two captured selections field by field, taking the text and the names through canonical
 * equality instead of QString's own ==.
 */
#include "kit/session/CapturedSelection.h"

#include "kit/text/TextRules.h"

namespace corvane {

namespace {
bool sameName(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (a.has_value() != b.has_value())
        return false;
    // Two absent names are equal; an absent name and an empty one are not, as the check above has
    // already separated them.
    return !a || text::canonicallyEqual(*a, *b);
}
} // namespace

bool CapturedSelection::operator==(const CapturedSelection& other) const {
    return id == other.id && text::canonicallyEqual(text, other.text) && sameName(appName, other.appName) &&
           sameName(bundleID, other.bundleID) && anchor == other.anchor && isEditable == other.isEditable &&
           isExpandedFromCaret == other.isExpandedFromCaret;
}

} // namespace corvane
