#pragma once

#include "kit/models/RawEnum.h"

namespace corvane {

// The five languages the assistant handles, in menu order.
enum class Language { french, english, spanish, german, italian };

template <> struct RawEnumCases<Language> {
    static constexpr std::array<RawEnumCase<Language>, 5> cases{{
        {Language::french, u"fr"},
        {Language::english, u"en"},
        {Language::spanish, u"es"},
        {Language::german, u"de"},
        {Language::italian, u"it"},
    }};
};

// French name shown to the user ("Français").
QString displayName(Language language);
// English name written into prompts ("French").
QString promptName(Language language);
// "Traduire en " + the display name in lower case.
QString translateMenuTitle(Language language);

// Whatever the model wrote for a language: accepted names in English, French or the language
// itself, or a two-letter code before "-" or "_" ("en-US", "fr_FR", "DE").
std::optional<Language> languageFromLenient(QStringView text);

} // namespace corvane
