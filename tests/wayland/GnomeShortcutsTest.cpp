/*
 * Sets shortcuts through GlobalShortcuts on a GnomeKeybindingGrabber and checks the result from
 * two sides: the state and reason reported by binding(), and the keybinding list and entry read
 * back from GSettings. Both tests begin with a ForeignEntry, which overwrites the whole list, so
 * they start from one known entry whatever was listed before. The first test goes on to type the
 * keys until the command's action reaches the ActionReceiver, then clears the combination. The
 * second asks for keys that are already held, then for free ones.
 */
#include "ActionReceiver.h"
#include "ShellInput.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "platform/GnomeKeybindingGrabber.h"
#include "shortcuts/DesktopShortcutAction.h"
#include "shortcuts/GlobalShortcuts.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>
// GIO names a structure member "signals", which Qt defines as a keyword.
#undef signals
#include <gio/gio.h>

using namespace corvane;
using corvane::test::ActionReceiver;
using corvane::test::ShellInput;
using namespace corvane::test::keysym;
using M = ShortcutModifier;

// gnome-shell 43 in a headless session of its own (gnome-session), with gsd-media-keys running the custom
// keybindings. Keys go in through Mutter's remote-desktop interface, as a person's would reach the shell
// (tests only: it bypasses the consent the product's portal asks for), and the keybindings' commands reach
// this process over the session bus as they would reach Corvane.
namespace {

// The first test expects this to be written as "<Control><Alt>k": M::command stands for Control
// here and M::option for Alt.
const KeyCombination ctrlAltK{Qt::Key_K, M::command | M::option};

// The person's own custom keybinding, which Corvane must leave alone.
struct ForeignEntry {
    // GSettings accepts a path for a relocatable schema only with a slash at both ends.
    static constexpr const char* path =
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";

    // The entry is filled in before its path is listed, so the list does not point at a
    // half-written keybinding. Nothing is undone when the object goes: the settings outlive it.
    explicit ForeignEntry(const char* binding) {
        GSettings* entry = g_settings_new_with_path(GnomeKeybindingGrabber::customSchema, path);
        g_settings_set_string(entry, "name", "Terminal");
        g_settings_set_string(entry, "command", "true");
        g_settings_set_string(entry, "binding", binding);
        g_object_unref(entry);
        GSettings* mediaKeys = g_settings_new(GnomeKeybindingGrabber::mediaKeysSchema);
        // The null ends the array for g_settings_set_strv, which replaces the list rather than
        // adding to it.
        const gchar* paths[] = {path, nullptr};
        g_settings_set_strv(mediaKeys, "custom-keybindings", paths);
        g_object_unref(mediaKeys);
        // GSettings hands writes on asynchronously. This blocks until they are done, so that the
        // grabber opened next and other processes can find the entry.
        g_settings_sync();
    }
};

// Keeps the order of the list, which the tests compare as well as its content. An empty list gives
// an empty result.
QStringList customPaths() {
    GSettings* mediaKeys = g_settings_new(GnomeKeybindingGrabber::mediaKeysSchema);
    gchar** values = g_settings_get_strv(mediaKeys, "custom-keybindings");
    QStringList paths;
    for (gchar** value = values; value && *value; ++value)
        paths << QString::fromUtf8(*value);
    g_strfreev(values);
    g_object_unref(mediaKeys);
    return paths;
}

// A key that was never set or has been reset reads as the schema's default, so a cleared entry can
// still be read without an error.
QString entryKey(ShortcutName name, const char* key) {
    GSettings* entry = g_settings_new_with_path(GnomeKeybindingGrabber::customSchema,
                                                GnomeKeybindingGrabber::entryPath(name).toUtf8().constData());
    gchar* value = g_settings_get_string(entry, key);
    const QString text = QString::fromUtf8(value);
    g_free(value);
    g_object_unref(entry);
    return text;
}

TEST(GnomeShortcuts, TheKeybindingIsWrittenBesideThePersonsOwnFiresOnTheKeyAndGoesWhenCleared) {
    ForeignEntry foreign("<Super>t");
    ActionReceiver receiver;
    QSignalSpy activated(&receiver, &ActionReceiver::activated);
    std::unique_ptr<GnomeKeybindingGrabber> grabber = GnomeKeybindingGrabber::open();
    ASSERT_TRUE(grabber);
    // The grabber is passed as a raw pointer, so it is declared first and destroyed after the
    // shortcuts that use it.
    GlobalShortcuts shortcuts(std::make_shared<InMemorySettingsStore>(), grabber.get());
    shortcuts.declare(ShortcutName::correct);
    shortcuts.setCombination(ShortcutName::correct, ctrlAltK);
    shortcuts.onKeyUp(ShortcutName::correct, [] {});
    ASSERT_EQ(shortcuts.binding(ShortcutName::correct).state, ShortcutBinding::State::bound);

    const QString ours = GnomeKeybindingGrabber::entryPath(ShortcutName::correct);
    // The order counts: Corvane's path is added after the person's.
    EXPECT_EQ(customPaths(), (QStringList{QString::fromLatin1(ForeignEntry::path), ours}));
    EXPECT_EQ(entryKey(ShortcutName::correct, "binding"), QStringLiteral("<Control><Alt>k"));
    EXPECT_EQ(entryKey(ShortcutName::correct, "command"), desktopActionCommand(ShortcutName::correct));

    ShellInput keyboard;
    ASSERT_TRUE(keyboard.isOpen());
    // gsd-media-keys follows the settings through dconf: the first press may come before it has.
    QElapsedTimer sincePress;
    // Up to ten presses, each given a second; the wait ends early when the action arrives. The
    // clock restarts at each press, so if the third one is answered after 40 ms, about 40 is
    // printed and not two seconds more.
    for (int attempt = 0; attempt < 10 && activated.isEmpty(); ++attempt) {
        sincePress.start();
        keyboard.tap({control, alt, 'k'});
        activated.wait(1000);
    }
    ASSERT_FALSE(activated.isEmpty()) << "the keybinding never ran its command";
    EXPECT_EQ(activated.first().first().toString(), QStringLiteral("correct"));
    std::printf("key press to ActivateAction: %lld ms\n", static_cast<long long>(sincePress.elapsed()));

    shortcuts.setCombination(ShortcutName::correct, std::nullopt);
    EXPECT_EQ(customPaths(), QStringList{QString::fromLatin1(ForeignEntry::path)});
    // Unlisting the entry is not enough: its keys must read empty too, or an old command would
    // stay behind at that path. A null QString equals an empty one here.
    EXPECT_EQ(entryKey(ShortcutName::correct, "binding"), QString());
    EXPECT_EQ(entryKey(ShortcutName::correct, "command"), QString());
}

TEST(GnomeShortcuts, KeysThatGnomeOrThePersonAlreadyBindAreReportedNotSet) {
    // "<Primary>" is another spelling of Control, while Corvane writes "<Control>", so the clash
    // is found only if the keys are compared and not their text.
    ForeignEntry foreign("<Primary><Alt>t");
    std::unique_ptr<GnomeKeybindingGrabber> grabber = GnomeKeybindingGrabber::open();
    ASSERT_TRUE(grabber);
    GlobalShortcuts shortcuts(std::make_shared<InMemorySettingsStore>(), grabber.get());
    for (const ShortcutName name : {ShortcutName::translate, ShortcutName::rephrase}) {
        shortcuts.declare(name);
        shortcuts.onKeyUp(name, [] {});
    }
    // The person's entry holds Ctrl+Alt+T; GNOME's window manager holds Alt+Space (the window menu).
    shortcuts.setCombination(ShortcutName::translate, KeyCombination{Qt::Key_T, M::command | M::option});
    shortcuts.setCombination(ShortcutName::rephrase, KeyCombination{Qt::Key_Space, M::option});
    EXPECT_EQ(shortcuts.binding(ShortcutName::translate).state, ShortcutBinding::State::notBound);
    EXPECT_EQ(shortcuts.binding(ShortcutName::rephrase).state, ShortcutBinding::State::notBound);
    EXPECT_EQ(shortcuts.binding(ShortcutName::translate).reason, ShortcutBinding::Reason::heldElsewhere);
    EXPECT_EQ(shortcuts.binding(ShortcutName::rephrase).reason, ShortcutBinding::Reason::heldElsewhere);
    // A refused combination leaves no entry behind, not even an unbound one.
    EXPECT_EQ(customPaths(), QStringList{QString::fromLatin1(ForeignEntry::path)});

    // A refusal is not final: the same name takes free keys afterwards.
    shortcuts.setCombination(ShortcutName::translate, ctrlAltK);
    EXPECT_EQ(shortcuts.binding(ShortcutName::translate).state, ShortcutBinding::State::bound);
}

} // namespace
