/*
 * Makes toggles, pickers and segmented controls wired to AppSettings through pointers to a getter,
 * a setter and a change signal. Each builder sets the control from the getter first, then connects
 * the two directions. The signal carries no value, so the control reads the getter again when it
 * fires. Enum values travel as int inside a QVariant and are cast back before the setter. The
 * lambdas hold the settings by reference.
 */
#pragma once

#include "design/CorvaneWindowPalette.h"
#include "designsystem/SegmentedTrack.h"
#include "kit/models/RawEnum.h"
#include "kit/settings/AppSettings.h"
#include "settings/SettingsControls.h"

namespace corvane {

// Controls bound two ways to one AppSettings property: a user action writes the property through its
// setter, and the property's change signal moves the control, whoever changed it. GUI thread.
namespace PaneBindings {

using BoolGetter = bool (AppSettings::*)() const;
using BoolSetter = void (AppSettings::*)(bool);
using Changed = void (AppSettings::*)();

inline CorvaneToggle* toggle(AppSettings& settings, const QString& label, BoolGetter get, BoolSetter set,
                             Changed changed, QWidget* parent = nullptr) {
    auto* control =
        new CorvaneToggle(label, CorvaneWindowPalette::toggleOn, CorvaneWindowPalette::toggleOff, parent);
    control->setOn((settings.*get)());
    // The settings are the context object, so the connection ends when either they or the control
    // is destroyed.
    QObject::connect(control, &CorvaneToggle::toggleRequested, &settings,
                     [&settings, set](bool on) { (settings.*set)(on); });
    // Here the control is the context: once its pane is gone, a later change no longer calls into
    // it.
    QObject::connect(&settings, changed, control,
                     [control, &settings, get] { control->setOn((settings.*get)()); });
    return control;
}

template <RawEnum E> using TitleOf = QString (*)(E);

// Lists the cases in the order of allCases, each stored as int to match what picker selects and
// casts back.
template <RawEnum E> SettingsPicker::Options optionsOf(TitleOf<E> title) {
    SettingsPicker::Options options;
    for (E value : allCases<E>())
        options.append({QVariant::fromValue(static_cast<int>(value)), title(value)});
    return options;
}

// The options must carry values of E as int, the way optionsOf makes them, because the chosen
// value is cast to E without a check.
template <RawEnum E>
SettingsPicker* picker(AppSettings& settings, const QString& label, SettingsPicker::Options options,
                       E (AppSettings::*get)() const, void (AppSettings::*set)(E), Changed changed,
                       QWidget* parent = nullptr) {
    auto* control = new SettingsPicker(label, std::move(options), parent);
    control->setSelection(static_cast<int>((settings.*get)()));
    QObject::connect(control, &SettingsPicker::chosen, &settings, [&settings, set](const QVariant& value) {
        (settings.*set)(static_cast<E>(value.toInt()));
    });
    QObject::connect(&settings, changed, control, [control, &settings, get] {
        control->setSelection(static_cast<int>((settings.*get)()));
    });
    return control;
}

// The segmented control of the panes: 24 high, 12 pt titles, inset 3, as wide as its titles.
template <RawEnum E>
SegmentedTrack* segmented(AppSettings& settings, const QString& label, TitleOf<E> title,
                          E (AppSettings::*get)() const, void (AppSettings::*set)(E), Changed changed,
                          QWidget* parent = nullptr) {
    SegmentedTrackSpec spec;
    spec.label = label;
    // Stored as int, the same form that setSelection receives below and that the click handler
    // turns back into E.
    for (E value : allCases<E>())
        spec.segments.append({QVariant::fromValue(static_cast<int>(value)), title(value)});
    spec.height = 24;
    spec.fontSize = 12;
    spec.fillsWidth = false;
    spec.inset = 3;
    auto* control = new SegmentedTrack(spec, parent);
    control->setSelection(static_cast<int>((settings.*get)()));
    QObject::connect(
        control, &SegmentedTrack::segmentClicked, &settings,
        [&settings, set](const QVariant& value) { (settings.*set)(static_cast<E>(value.toInt())); });
    QObject::connect(&settings, changed, control, [control, &settings, get] {
        control->setSelection(static_cast<int>((settings.*get)()));
    });
    return control;
}

} // namespace PaneBindings
} // namespace corvane
