#pragma once

#include "design/RGBA.h"
#include "kit/settings/SettingsSection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace corvane {

// How a section shows in the sidebar, and the words the search finds it by.
struct SettingsSectionInfo {
    QString title;        // sidebar button and pane heading; searched
    QString symbol;       // name in the symbol table
    RGBA tint;            // fill of the symbol tile
    QStringList keywords; // searched only; the raw value never is
};

namespace SettingsSearch {

const SettingsSectionInfo& info(SettingsSection section);

// The sections whose title or keywords contain the query, in sidebar order. The query is trimmed of
// spaces and tabs (a line break stays and matches nothing), then folded without case, diacritics or
// locale, like every entry; an empty query keeps every section.
QList<SettingsSection> visibleSections(QStringView query);

// Where the selection goes after the query changed: the first visible section when the current one is
// hidden, none to stay (nothing visible, or the current one still is).
std::optional<SettingsSection> sectionAfterQueryChange(const QList<SettingsSection>& visible,
                                                       SettingsSection current);

} // namespace SettingsSearch
} // namespace corvane
