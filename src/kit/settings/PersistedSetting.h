#pragma once

#include "kit/models/DetailLevel.h"
#include "kit/models/EnglishVariant.h"
#include "kit/models/Language.h"

namespace corvane {

// Enumerations stored as their raw text, with the case used when no stored text names a case.
template <typename E> struct PersistedSettingFallback;

template <typename E>
concept PersistedSetting = RawEnum<E> && requires { PersistedSettingFallback<E>::value; };

template <PersistedSetting E> constexpr E fallback() { return PersistedSettingFallback<E>::value; }

// Exact match of the stored text, else the fallback.
template <PersistedSetting E> E fromPersisted(const std::optional<QString>& raw) {
    if (!raw)
        return fallback<E>();
    return fromRawValue<E>(*raw).value_or(fallback<E>());
}

template <> struct PersistedSettingFallback<Language> {
    static constexpr Language value = Language::english;
};
template <> struct PersistedSettingFallback<EnglishVariant> {
    static constexpr EnglishVariant value = EnglishVariant::us;
};
template <> struct PersistedSettingFallback<DetailLevel> {
    static constexpr DetailLevel value = DetailLevel::balanced;
};

} // namespace corvane
