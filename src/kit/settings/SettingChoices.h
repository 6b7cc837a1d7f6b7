/*
 * Defines the closed sets of choices and ties each to its stored text and its default.
 * RawEnumCases maps cases to texts, and PersistedSettingFallback names the case that fromPersisted
 * returns when the stored text is absent or unknown. An enumeration needs both specialisations to
 * satisfy the PersistedSetting concept. The small functions at the end combine a choice with the
 * state of the system or turn it into a time.
 */
#pragma once

#include "kit/settings/PersistedSetting.h"

#include <QDateTime>
#include <QTimeZone>

namespace corvane {

// The closed choices of the settings, each stored as its raw text (the case name).

enum class PanelPosition { belowSelection, besideSelection, screenCenter };
enum class ChallengeMode { never, repeated, always };
enum class AnimationLevel { full, reduced };
// The trailing underscore avoids Qt's forever keyword, which is a macro.
enum class HistoryRetention { days30, days90, forever_ };
enum class PanelTheme { graphite, givre, system };
enum class ReminderTime { morning, midday, evening };

// These texts are what settings files contain, so changing one makes choices already saved under
// it fall back to the default. The array size is written out and has to follow the number of
// entries.
template <> struct RawEnumCases<PanelPosition> {
    static constexpr std::array<RawEnumCase<PanelPosition>, 3> cases{{
        {PanelPosition::belowSelection, u"belowSelection"},
        {PanelPosition::besideSelection, u"besideSelection"},
        {PanelPosition::screenCenter, u"screenCenter"},
    }};
};
template <> struct RawEnumCases<ChallengeMode> {
    static constexpr std::array<RawEnumCase<ChallengeMode>, 3> cases{{
        {ChallengeMode::never, u"never"},
        {ChallengeMode::repeated, u"repeated"},
        {ChallengeMode::always, u"always"},
    }};
};
template <> struct RawEnumCases<AnimationLevel> {
    static constexpr std::array<RawEnumCase<AnimationLevel>, 2> cases{{
        {AnimationLevel::full, u"full"},
        {AnimationLevel::reduced, u"reduced"},
    }};
};
// The stored text is "forever", without the underscore of the case name.
template <> struct RawEnumCases<HistoryRetention> {
    static constexpr std::array<RawEnumCase<HistoryRetention>, 3> cases{{
        {HistoryRetention::days30, u"days30"},
        {HistoryRetention::days90, u"days90"},
        {HistoryRetention::forever_, u"forever"},
    }};
};
template <> struct RawEnumCases<PanelTheme> {
    static constexpr std::array<RawEnumCase<PanelTheme>, 3> cases{{
        {PanelTheme::graphite, u"graphite"},
        {PanelTheme::givre, u"givre"},
        {PanelTheme::system, u"system"},
    }};
};
template <> struct RawEnumCases<ReminderTime> {
    static constexpr std::array<RawEnumCase<ReminderTime>, 3> cases{{
        {ReminderTime::morning, u"morning"},
        {ReminderTime::midday, u"midday"},
        {ReminderTime::evening, u"evening"},
    }};
};

// With "left" stored, for example, no case matches and fromPersisted answers belowSelection.
template <> struct PersistedSettingFallback<PanelPosition> {
    static constexpr PanelPosition value = PanelPosition::belowSelection;
};
template <> struct PersistedSettingFallback<ChallengeMode> {
    static constexpr ChallengeMode value = ChallengeMode::never;
};
template <> struct PersistedSettingFallback<AnimationLevel> {
    static constexpr AnimationLevel value = AnimationLevel::full;
};
// The default is the shortest period, so a missing or unknown text never means keeping texts for
// longer.
template <> struct PersistedSettingFallback<HistoryRetention> {
    static constexpr HistoryRetention value = HistoryRetention::days30;
};
// A fixed theme and not system: until a choice is stored, the panel does not follow the desktop's
// dark mode.
template <> struct PersistedSettingFallback<PanelTheme> {
    static constexpr PanelTheme value = PanelTheme::givre;
};
template <> struct PersistedSettingFallback<ReminderTime> {
    static constexpr ReminderTime value = ReminderTime::morning;
};

// Labels for display, chosen by the type of the argument. They are separate from the raw texts
// above and can be reworded without touching stored settings.
QString title(PanelPosition value);
QString title(ChallengeMode value);
QString title(AnimationLevel value);
QString title(HistoryRetention value);
QString title(PanelTheme value);
QString title(ReminderTime value);

// Either side is enough: full does not override a system that asks for less motion.
inline bool isReduced(AnimationLevel level, bool systemReducesMotion) {
    return level == AnimationLevel::reduced || systemReducesMotion;
}

// The system's state matters only for PanelTheme::system; the other two themes decide alone.
inline bool usesDarkGlass(PanelTheme theme, bool systemIsDark) {
    switch (theme) {
    case PanelTheme::graphite: return true;
    case PanelTheme::givre: return false;
    case PanelTheme::system: return systemIsDark;
    }
    return false;
}

// Hour and minute belong together: midday is 12 and 30, so using the hour alone would be half an
// hour early.
int hour(ReminderTime time);
int minute(ReminderTime time);

// The instant before which stored texts are redacted: 30 or 90 calendar days before `from` in the
// given zone, same time of day; nothing for forever.
std::optional<QDateTime> cutoff(HistoryRetention retention, const QDateTime& from,
                                const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace corvane
