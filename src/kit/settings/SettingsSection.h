#pragma once

#include "kit/models/RawEnum.h"

namespace corvane {

// The sections of the settings window, in sidebar order; the raw value is the case name.
enum class SettingsSection { general, shortcuts, languages, learning, model };

template <> struct RawEnumCases<SettingsSection> {
    static constexpr std::array<RawEnumCase<SettingsSection>, 5> cases{{
        {SettingsSection::general, u"general"},
        {SettingsSection::shortcuts, u"shortcuts"},
        {SettingsSection::languages, u"languages"},
        {SettingsSection::learning, u"learning"},
        {SettingsSection::model, u"model"},
    }};
};

} // namespace corvane
