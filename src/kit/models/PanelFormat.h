#pragma once

#include "kit/models/RawEnum.h"

#include <QStringView>

namespace corvane {

// The size class of a selected text, which decides the result layout and per-change review.
enum class PanelFormat { sentence, paragraph, long_ };

template <> struct RawEnumCases<PanelFormat> {
    static constexpr std::array<RawEnumCase<PanelFormat>, 3> cases{{
        {PanelFormat::sentence, u"sentence"},
        {PanelFormat::paragraph, u"paragraph"},
        {PanelFormat::long_, u"long"},
    }};
};

// Trimmed text measured in user-perceived characters: < 141 sentence, < 501 paragraph, else long.
PanelFormat panelFormatOf(QStringView text);

} // namespace corvane
