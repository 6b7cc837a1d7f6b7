#include "DesktopSession.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "platform/X11KeyGrabber.h"
#include "settings/ModelPane.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsFixture.h"
#include "settings/SettingsView.h"
#include "settings/ShortcutRecorder.h"
#include "shortcuts/HotkeyBinder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

struct LiveShortcuts {
    std::unique_ptr<X11KeyGrabber> grabber = X11KeyGrabber::open();
    GlobalShortcuts shortcuts{std::make_shared<InMemorySettingsStore>(), grabber.get()};
    std::vector<QString> calls;
    HotkeyBinder binder{shortcuts, [this](WritingMode m) { calls.push_back(rawValue(m)); },
                        [this] { calls.push_back(QStringLiteral("review")); }};
    LiveShortcuts() { binder.bind(); }
};

} // namespace

TEST(SettingsDesktop, ARecordedCombinationIsStoredAndBound) {
    LiveShortcuts live;
    ShortcutRecorder recorder(live.shortcuts, ShortcutName::rephrase);
    recorder.show();
    recorder.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return recorder.isActiveWindow(); }));

    FakeInput input;
    const QRect frame(recorder.mapToGlobal(QPoint(0, 0)), recorder.size());
    input.moveTo(frame.center().x() - 40, frame.center().y());
    input.click(1);
    ASSERT_TRUE(waitUntil([&] { return recorder.isRecording(); }));

    // A lone Shift+K waits; Ctrl+Alt+K is recorded.
    input.key(XK_Shift_L, true);
    input.tap(XK_k);
    input.key(XK_Shift_L, false);
    pump(200);
    EXPECT_TRUE(recorder.isRecording());
    input.key(XK_Control_L, true);
    input.key(XK_Alt_L, true);
    input.tap(XK_k);
    input.key(XK_Alt_L, false);
    input.key(XK_Control_L, false);
    ASSERT_TRUE(waitUntil([&] { return !recorder.isRecording(); }));
    const auto stored = live.shortcuts.combination(ShortcutName::rephrase);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->storageText(), QStringLiteral("Ctrl+Alt+K"));
    EXPECT_EQ(live.shortcuts.state(ShortcutName::rephrase), GlobalShortcuts::State::active);

    // The new keys reach the binding from anywhere on the desktop.
    recorder.hide();
    pump(200);
    input.key(XK_Control_L, true);
    input.key(XK_Alt_L, true);
    input.tap(XK_k);
    input.key(XK_Alt_L, false);
    input.key(XK_Control_L, false);
    EXPECT_TRUE(waitUntil([&] { return !live.calls.empty(); }));
    EXPECT_EQ(live.calls, std::vector<QString>{QStringLiteral("rephrase")});

    // Escape cancels a recording and keeps the shortcut.
    recorder.show();
    recorder.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return recorder.isActiveWindow(); }));
    recorder.startRecording();
    input.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !recorder.isRecording(); }));
    EXPECT_EQ(live.shortcuts.combination(ShortcutName::rephrase), stored);
}

TEST(SettingsDesktop, RemovingTheModelAsksFirstAndAnnulerKeepsIt) {
    SettingsWorld world;
    world.provisioner->isInstalled = true;
    world.catalog->refresh();
    ModelPane pane(world.settings, *world.catalog, world.journal, SettingsActions{},
                   [&pane](const QString& size) { return confirmModelRemoval(size, &pane); });
    pane.show();

    // Answer the real message box with "Annuler", as a user would.
    QString question;
    QTimer::singleShot(300, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        question = box->text();
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Annuler"))
                button->click();
    });
    pane.pressModelButton();
    EXPECT_EQ(question, QStringLiteral("Supprimer le modèle ?"));
    EXPECT_EQ(world.provisioner->removals, 0);
    EXPECT_TRUE(world.catalog->isReady());
}
