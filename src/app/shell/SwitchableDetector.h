#pragma once

#include "kit/engine/LanguageDetecting.h"
#include "kit/settings/SettingsStore.h"

#include <memory>

namespace corvane {

// The assistant's detector, switched off by the "detectsLanguage" setting read straight from the store
// at every call (no stored value counts as on), so a change applies to the next request. Any thread:
// the store guards itself.
class SwitchableDetector final : public LanguageDetecting {
public:
    SwitchableDetector(std::shared_ptr<const LanguageDetecting> base,
                       std::shared_ptr<const SettingsStore> store)
        : m_base(std::move(base)), m_store(std::move(store)) {}

    bool isEnabled() const;
    std::optional<Language> detect(QStringView text) const override;

private:
    std::shared_ptr<const LanguageDetecting> m_base;
    std::shared_ptr<const SettingsStore> m_store;
};

} // namespace corvane
