/*
 * Puts the stored setting in front of the wrapped detector, which is not consulted at all while
 * detection is off.
 */
#include "shell/SwitchableDetector.h"

#include "kit/settings/SettingsKey.h"

namespace corvane {

bool SwitchableDetector::isEnabled() const {
    return m_store->boolean(rawValue(SettingsKey::detectsLanguage)).value_or(true);
}

std::optional<Language> SwitchableDetector::detect(QStringView text) const {
    if (!isEnabled())
        return std::nullopt;
    return m_base->detect(text);
}

} // namespace corvane
