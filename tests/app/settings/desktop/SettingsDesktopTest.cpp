#include "DesktopSession.h"
#include "kit/app/CorvaneError.h"
#include "kit/settings/InMemorySettingsStore.h"
#include "platform/X11KeyGrabber.h"
#include "settings/ModelPane.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsFixture.h"
#include "settings/SettingsView.h"
#include "settings/ShortcutRecorder.h"
#include "shell/ExcludedAppPicker.h"
#include "shell/LiveSettingsActions.h"
#include "shell/UpdaterModel.h"
#include "shortcuts/HotkeyBinder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Joins a real X11 grabber to the shortcuts and the binder, and notes each triggered action in
// calls. The member order matters: shortcuts holds a plain pointer to the grabber, and the binder
// uses shortcuts and calls, so each must be built before its user and destroyed after it. The
// callbacks capture this, so the object has to stay where it was built.
struct LiveShortcuts {
    std::unique_ptr<X11KeyGrabber> grabber = X11KeyGrabber::open();
    GlobalShortcuts shortcuts{std::make_shared<InMemorySettingsStore>(), grabber.get()};
    std::vector<QString> calls;
    HotkeyBinder binder{shortcuts, [this](WritingMode m) { calls.push_back(rawValue(m)); },
                        [this] { calls.push_back(QStringLiteral("review")); }};
    LiveShortcuts() { binder.bind(); }
};

// Once a modal dialog of type T is in front, hands it to `answer` (as a user would, on the real window).
template <typename T> void answerNextDialog(std::function<void(T*)> answer, QStringList* seen = nullptr) {
    // Allocated on the heap because this function returns before the dialog exists. The timer
    // ticks inside the dialog's own event loop and deletes itself once it has answered.
    auto* poll = new QTimer;
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [poll, answer, seen] {
        // The cast gives null when no modal window is open or when it is of another type; both
        // cases simply wait for the next tick.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before answering, since the answer may run events or arm another poll, and a
        // second tick would answer twice. It is deleted later, not at once, because its own signal
        // is still being delivered.
        poll->stop();
        poll->deleteLater();
        // Noted before the answer, which may close the box. The two texts are joined as
        // "text|informative text".
        if (seen)
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                seen->append(box->text() + u'|' + box->informativeText());
        answer(dialog);
    });
    poll->start();
}

// Finds the button by its visible label, so the label is checked along with the click.
void clickButton(QMessageBox* box, const QString& title) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == title) {
            button->click();
            return;
        }
    // A box left open would block the test for good, so the failure is noted without leaving the
    // function and the box is then rejected.
    ADD_FAILURE() << "no button " << title.toStdString();
    box->reject();
}

} // namespace

TEST(SettingsDesktop, ARecordedCombinationIsStoredAndBound) {
    LiveShortcuts live;
    ShortcutRecorder recorder(live.shortcuts, ShortcutName::rephrase);
    ASSERT_TRUE(showActive(recorder));

    FakeInput input;
    // FakeInput takes screen coordinates, so the recorder has to be on screen before its position
    // is mapped.
    const QRect frame(recorder.mapToGlobal(QPoint(0, 0)), recorder.size());
    input.moveTo(frame.center().x() - 40, frame.center().y());
    input.click(1);
    ASSERT_TRUE(waitUntil([&] { return recorder.isRecording(); }));

    // A lone Shift+K waits; Ctrl+Alt+K is recorded.
    input.key(XK_Shift_L, true);
    input.tap(XK_k);
    input.key(XK_Shift_L, false);
    // Gives a wrong recording the time to happen; checked at once, the next line would pass before
    // the keys had even arrived.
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
    // Bound, not merely stored: the X server accepted the grab for the new keys.
    EXPECT_EQ(live.shortcuts.binding(ShortcutName::rephrase).state, ShortcutBinding::State::bound);

    // The new keys reach the binding from anywhere on the desktop.
    recorder.hide();
    pump(200);
    input.key(XK_Control_L, true);
    input.key(XK_Alt_L, true);
    input.tap(XK_k);
    input.key(XK_Alt_L, false);
    input.key(XK_Control_L, false);
    EXPECT_TRUE(waitUntil([&] { return !live.calls.empty(); }));
    // The list covers the whole life of the binder, so a single entry also shows that the press
    // which recorded the keys did not run the mode.
    EXPECT_EQ(live.calls, std::vector<QString>{QStringLiteral("rephrase")});

    // Escape cancels a recording and keeps the shortcut.
    ASSERT_TRUE(showActive(recorder));
    recorder.startRecording();
    input.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !recorder.isRecording(); }));
    EXPECT_EQ(live.shortcuts.combination(ShortcutName::rephrase), stored);
}

TEST(SettingsDesktop, RemovingTheModelAsksFirstAndAnnulerKeepsIt) {
    SettingsWorld world;
    world.provisioner->isInstalled = true;
    // The catalog takes up the provisioner's new state on refresh, so setting the flag alone is
    // not enough.
    world.catalog->refresh();
    // The callback refers to the pane while the pane is still being built. That works as long as
    // it is called only later, on a press of the button.
    ModelPane pane(world.settings, *world.catalog, world.journal, SettingsActions{},
                   [&pane](const QString& size) { return confirmModelRemoval(size, &pane); });
    pane.show();

    // Answer the real message box with "Annuler", as a user would.
    QString question;
    // Armed beforehand because pressModelButton does not return until the box is closed; the timer
    // fires inside the box's event loop.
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

// The same button is pressed three times: refused, confirmed, then confirmed with a clearing that
// fails. All boxes add to one list, so their order is checked at the end.
TEST(SettingsDesktop, EffacerAsksFirstAndAFailureIsShownInItsOwnBox) {
    SettingsWorld world;
    UpdaterModel updater(BundleInfo{});
    int clears = 0;
    bool fails = false;
    const SettingsActions actions = LiveSettingsActions::make(
        world.settings,
        [&]() -> QCoro::Task<> {
            // Counted before the throw, so the failed attempt counts too and takes clears from 1
            // to 2.
            ++clears;
            if (fails)
                throw CorvaneError::storageFailed(QStringLiteral("disk I/O error"));
            co_return;
        },
        updater, LiveSettingsActions::liveDialogs());
    ModelPane pane(world.settings, *world.catalog, world.journal, actions, {});
    ASSERT_TRUE(showActive(pane));
    QAbstractButton* effacer = nullptr;
    for (QAbstractButton* button : pane.findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("Effacer"))
            effacer = button;
    ASSERT_NE(effacer, nullptr);

    QStringList seen;
    answerNextDialog<QMessageBox>([](QMessageBox* box) { clickButton(box, QStringLiteral("Annuler")); },
                                  &seen);
    effacer->click();
    EXPECT_EQ(clears, 0) << "nothing is deleted on Annuler";

    answerNextDialog<QMessageBox>([](QMessageBox* box) { clickButton(box, QStringLiteral("Effacer")); },
                                  &seen);
    effacer->click();
    EXPECT_EQ(clears, 1);

    fails = true;
    // The second poll is armed only after "Effacer" is clicked. Both boxes are of type
    // QMessageBox, so one armed earlier could take the question for the failure box.
    answerNextDialog<QMessageBox>(
        [&](QMessageBox* box) {
            clickButton(box, QStringLiteral("Effacer"));
            answerNextDialog<QMessageBox>(
                [](QMessageBox* failure) { failure->button(QMessageBox::Ok)->click(); }, &seen);
        },
        &seen);
    effacer->click();
    EXPECT_EQ(clears, 2);
    const QString question = QStringLiteral(
        "Effacer l'historique des corrections ?|Le texte de toutes tes phrases et tes cartes de révision "
        "seront "
        "supprimés. Ton niveau, tes XP et ta série sont conservés. Cette action est irréversible.");
    // Three questions, then one failure. The expected message is built without the storage detail,
    // so "disk I/O error" must not reach the user.
    EXPECT_EQ(seen, (QStringList{
                        question, question, question,
                        QStringLiteral("L'historique n'a pas pu être effacé|Tes phrases et tes cartes sont "
                                       "toujours là. ") +
                            CorvaneError::storageFailed({}).userMessage()}));
}

TEST(SettingsDesktop, AjouterPicksAnInstalledApplicationByItsWindowClass) {
    // The first folder holds the one desktop entry and the second stays empty. Pointing both XDG
    // variables at them keeps the machine's own applications out, so the exact list can be
    // checked.
    QTemporaryDir home, shared;
    const QString folder = home.filePath(QStringLiteral("applications"));
    QDir().mkpath(folder);
    QFile entry(folder + QStringLiteral("/org.example.Notes.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The entry has two names and a window class that differs from its file name. The picker
    // should show the French name, "Bloc-notes", and store the class, "ExampleNotes".
    entry.write(
        "[Desktop Entry]\nType=Application\nName=Notes\nName[fr]=Bloc-notes\nStartupWMClass=ExampleNotes\n");
    entry.close();
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_DIRS", shared.path().toUtf8());

    // An open application without a desktop entry is offered under the class its windows carry.
    ScopedProcess xterm(QStringLiteral("xterm"), {});
    // The process starts before its window exists, and the picker can offer xterm only once the
    // window is there.
    ASSERT_TRUE(waitUntil([&] { return !windowOfProcess(xterm.process().processId()).isEmpty(); }));

    SettingsWorld world;
    UpdaterModel updater(BundleInfo{});
    const SettingsActions actions = LiveSettingsActions::make(
        world.settings, []() -> QCoro::Task<> { co_return; }, updater, LiveSettingsActions::liveDialogs());
    world.settings.setExcludedApps({});
    // Read back instead of taken as zero, so the later checks count additions and do not depend on
    // what remains after the reset.
    const auto before = world.settings.excludedApps().size();

    QStringList listed;
    answerNextDialog<ExcludedAppPicker>([&](ExcludedAppPicker* picker) {
        // The texts are copied while the dialog is open, because the picker may be gone once
        // pickExcludedApp returns.
        for (int row = 0; row < picker->list()->count(); ++row)
            listed.append(picker->list()->item(row)->text());
        picker->list()->setCurrentRow(0);
        picker->excludeButton()->click();
    });
    actions.pickExcludedApp();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Bloc-notes"), QStringLiteral("XTerm")}));
    ASSERT_EQ(world.settings.excludedApps().size(), before + 1);
    EXPECT_EQ(world.settings.excludedApps().back(),
              (ExcludedApp{QStringLiteral("ExampleNotes"), QStringLiteral("Bloc-notes")}));

    answerNextDialog<ExcludedAppPicker>([](ExcludedAppPicker* picker) {
        // Row 1 is XTerm only if "Bloc-notes" keeps row 0 after being excluded.
        picker->list()->setCurrentRow(1);
        // Clicking a disabled button does nothing, so without this way out the dialog would stay
        // open and the test would hang.
        if (!picker->excludeButton()->isEnabled()) {
            ADD_FAILURE() << "no second application listed";
            picker->reject();
            return;
        }
        picker->excludeButton()->click();
    });
    actions.pickExcludedApp();
    EXPECT_EQ(world.settings.excludedApps().back(),
              (ExcludedApp{QStringLiteral("XTerm"), QStringLiteral("XTerm")}));

    // Closing the picker adds nothing.
    answerNextDialog<ExcludedAppPicker>([](ExcludedAppPicker* picker) { picker->reject(); });
    actions.pickExcludedApp();
    EXPECT_EQ(world.settings.excludedApps().size(), before + 2);
}
