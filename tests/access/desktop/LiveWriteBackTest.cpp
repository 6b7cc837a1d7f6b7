// Writing back into real GTK 3, GTK 4 and Qt fields: whatever becomes of a write, the person's text is
// never lost.
#include "../ServiceHarness.h"
#include "FieldApp.h"
#include "access/LiveAccess.h"
#include "access/SystemFocusAccess.h"
#include "access/X11Display.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <X11/Xlib.h>

using namespace corvane;
using namespace corvane::testing;
using Kind = CorvaneError::Kind;

namespace {

using test::FieldApp;
using test::processUntil;

using test::Toolkit;

const QString sentence = QStringLiteral("Voilà un café très noir.");
const QString selected = QStringLiteral("très noir");

class LiveWriteBack : public ::testing::TestWithParam<Toolkit> {
protected:
    void SetUp() override {
        ASSERT_TRUE(app.isReady());
        app.send(QStringLiteral("focus field"));
        ASSERT_TRUE(processUntil([&] {
            const auto front = focus->frontmostApp();
            if (!front || front->processID != app.pid())
                return false;
            const auto element = focus->focusedElement(*front);
            return element && element->value().has_value();
        })) << "the field never got the focus";
    }

    // The sentence in the field with `selected` selected, captured.
    CapturedSelection captured(int maxLength = 0) {
        app.send(QStringLiteral("maxlength 0"));
        app.send(QStringLiteral("text ") + sentence);
        if (maxLength)
            app.send(QStringLiteral("maxlength %1").arg(maxLength));
        app.send(QStringLiteral("select ") + selected);
        const CapturedSelection selection = value(outcome(service->capture(false, true)));
        EXPECT_EQ(selection.text, selected);
        return selection;
    }

    FieldApp app{QString::fromUtf8(GetParam().program)};
    std::shared_ptr<SystemFocusAccess> focus = std::make_shared<SystemFocusAccess>(AtspiBus::shared());
    std::shared_ptr<AtspiSelectionService> service = LiveAccess::selectionService();
};

} // namespace

// The bus cuts a string at its first NUL; the field must never be left with the selection deleted and
// nothing in its place.
TEST_P(LiveWriteBack, AResultHoldingACharacterNoFieldTakesIsRefusedAndTheTextStays) {
    for (const char16_t rejected : {u'\u0000', u'\xD800', u'\xFFFF'}) {
        const CapturedSelection selection = captured();
        const QString result = QStringLiteral("bien") + QChar(rejected) + QStringLiteral(" serré");
        const auto error = failure(service->replace(selection, result));
        ASSERT_TRUE(error.has_value()) << int(rejected);
        EXPECT_EQ(error->kind(), Kind::replacementFailed);
        EXPECT_EQ(app.text(), sentence) << int(rejected);
    }
}

// A field full to its maximum length cuts what is inserted into it. A result that fits once the selection
// is gone is written; one that cannot fit leaves the original text, and the write fails, to be copied.
TEST_P(LiveWriteBack, AFieldFullToItsLimitGetsTheWholeResultOrKeepsItsText) {
    const int full = int(sentence.size());
    EXPECT_EQ(failure(service->replace(captured(full), QStringLiteral("bien noir"))), std::nullopt);
    EXPECT_EQ(app.text(), QStringLiteral("Voilà un café bien noir."));

    const auto error = failure(service->replace(captured(full), QStringLiteral("bien plus serré")));
    ASSERT_TRUE(error.has_value()) << qPrintable(app.text());
    EXPECT_EQ(error->kind(), Kind::replacementFailed);
    EXPECT_EQ(app.text(), sentence);
}

// The writing process is killed once its first, second or third editing call has been answered: the field
// holds the original words or the corrected ones (or both), never neither.
TEST_P(LiveWriteBack, AWriteKilledAtAnyPointLeavesTheOriginalOrTheCorrectedText) {
    const QString corrected = QStringLiteral("bien serré");
    for (int killAfter : {1, 2, 3}) {
        app.send(QStringLiteral("text ") + sentence);
        app.send(QStringLiteral("select ") + selected);
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(CORVANE_WRITING_PROCESS),
                     {QStringLiteral("write"), QString::number(killAfter), corrected});
        ASSERT_TRUE(writer.waitForFinished(10000)) << killAfter;
        const QString text = app.text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Voilà un café ")) && text.endsWith(u'.') &&
                    (text.contains(selected) || text.contains(corrected)))
            << "killed after edit " << killAfter << ": " << qPrintable(text);
        if (writer.exitStatus() == QProcess::NormalExit)
            EXPECT_EQ(text, QStringLiteral("Voilà un café bien serré.")) << killAfter;
    }
}

INSTANTIATE_TEST_SUITE_P(Toolkits, LiveWriteBack,
                         ::testing::Values(Toolkit{"Qt", CORVANE_QT_FIELD},
                                           Toolkit{"Gtk3", CORVANE_GTK_FIELD},
                                           Toolkit{"Gtk4", CORVANE_GTK4_VIEW}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A clipboard manager, running for one test: it owns CLIPBOARD_MANAGER. (xfce4-clipman is left out: it puts
// back the last text it saw when the clipboard's owner goes away, whatever that owner handed it.)
class ClipboardManager {
public:
    explicit ClipboardManager(const QString& program) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {});
        Display* display = x11Display();
        const Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
        m_running = processUntil([&] { return XGetSelectionOwner(display, manager) != None; });
    }
    ~ClipboardManager() {
        m_process.closeWriteChannel();
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool isRunning() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

struct Manager {
    const char* name;
    const char* program;
};

class ClipboardHandOver : public ::testing::TestWithParam<Manager> {};

} // namespace

// The person's clipboard, borrowed for a paste and given back, is still there once the process that gave
// it back has ended, whether it exits or is killed, when a clipboard manager runs: the desktop's own, or
// one that keeps only what it is handed.
TEST_P(ClipboardHandOver, ThePersonsClipboardOutlivesTheProcessThatPasted) {
    ClipboardManager manager(QString::fromUtf8(GetParam().program));
    ASSERT_TRUE(manager.isRunning()) << GetParam().program << " did not take CLIPBOARD_MANAGER";
    FieldApp app{QStringLiteral(CORVANE_QT_FIELD)};
    ASSERT_TRUE(app.isReady());
    SystemFocusAccess focus(AtspiBus::shared());
    app.send(QStringLiteral("focus field"));
    ASSERT_TRUE(processUntil([&] {
        const auto front = focus.frontmostApp();
        return front && front->processID == app.pid();
    }));
    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const char* end : {"exit", "kill"}) {
        const QString mine = QStringLiteral("presse-papiers à moi, ") + QLatin1String(end);
        clipboard->setText(mine);
        app.send(QStringLiteral("text Première Deuxième"));
        app.send(QStringLiteral("select Deuxième"));
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(CORVANE_WRITING_PROCESS),
                     {QStringLiteral("paste"), QLatin1String(end), QStringLiteral("Seconde")});
        // The event loop runs meanwhile: the writer asks this process for the clipboard it holds.
        ASSERT_TRUE(processUntil([&] { return writer.state() == QProcess::NotRunning; })) << end;
        EXPECT_EQ(app.text(), QStringLiteral("Première Seconde")) << end;
        EXPECT_TRUE(processUntil([&] { return clipboard->text() == mine; }, 3000))
            << end << ": " << qPrintable(clipboard->text());
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, ClipboardHandOver,
                         ::testing::Values(Manager{"XfceSettings", "xfsettingsd"},
                                           Manager{"SavingOnRequest", CORVANE_SAVING_CLIPBOARD_MANAGER}),
                         [](const auto& info) { return std::string(info.param.name); });
