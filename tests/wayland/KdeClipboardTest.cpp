#include "DataControlRoundTrip.h"
#include "access/DataControlClipboard.h"
#include "access/RemoteDesktopKeyboard.h"
#include "access/desktop/FieldApp.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::FieldApp;
using corvane::test::processUntil;

// The fallback route on KWin with a native GTK 3 field: Ctrl+C and Ctrl+V typed through the portal's
// RemoteDesktop keyboard, the clipboard read, written and given back through data-control.
namespace {

TEST(KdeClipboard, ThePasteRouteTypesIntoTheNativeFieldAndGivesTheClipboardBack) {
    FieldApp field(QStringLiteral(CORVANE_GTK_FIELD), FieldApp::Display::wayland);
    ASSERT_TRUE(field.isReady());
    ASSERT_EQ(field.send(QStringLiteral("text Bonjour le monde")), QStringLiteral("done"));
    ASSERT_EQ(field.send(QStringLiteral("focus field")), QStringLiteral("done"));
    ASSERT_EQ(field.send(QStringLiteral("select monde")), QStringLiteral("done"));
    auto clipboard = DataControlClipboard::open();
    ASSERT_TRUE(clipboard);
    RemoteDesktopKeyboard keys;
    ASSERT_TRUE(QCoro::waitFor(keys.prepare()));

    // The native copy is seen at once, though no X11 window is active.
    const qint64 before = clipboard->changeCount();
    keys.sendCopy();
    ASSERT_TRUE(processUntil([&] { return clipboard->changeCount() != before; }));
    ASSERT_TRUE(processUntil([&] { return clipboard->string() == QStringLiteral("monde"); }));

    // What the write-back's paste route does: keep the clipboard, put the result there, paste, give it back.
    const ClipboardSnapshot kept = clipboard->snapshot();
    ASSERT_FALSE(kept.items.isEmpty());
    clipboard->setString(QStringLiteral("tout 😀"));
    keys.sendPaste();
    ASSERT_TRUE(processUntil([&] { return field.text() == QStringLiteral("Bonjour le tout 😀"); }))
        << field.text().toStdString();
    clipboard->restore(kept);
    EXPECT_EQ(clipboard->string(), QStringLiteral("monde"));
}

TEST(KdeClipboard, CopiesOfOtherClientsAreReadWholeAndEveryFormatIsGivenBack) {
    test::expectEveryFormatReadAndGivenBack();
}

} // namespace
