/*
 * Follows text into the app by two routes, a capture of the selection and a text handed over by
 * Services, to the point where each is refused. The capture test wraps an in-memory selection
 * service in the guard and steers it through one flag. The Services test joins a provider to live
 * windows over fakes and reads the outcome from the session.
 */
#include "ShellFixtures.h"
#include "kit/support/RunTask.h"
#include "shell/LiveShellWindows.h"
#include "shell/OwnWindowGuard.h"
#include "shell/ServicesProvider.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using testing::FakeServices;
using testing::pump;
using testing::runTask;

TEST(EntryRoadsTest, CapturesNeverReadCorvanesOwnWindows) {
    auto base = std::make_shared<InMemorySelectionService>();
    base->onCapture = [&](const InMemorySelectionService::CaptureCall&) {
        return InMemorySelectionService::selection(QStringLiteral("Bonjour"));
    };
    bool ownInFront = true;
    OwnWindowGuard guard(base, [&] { return ownInFront; });
    try {
        runTask(guard.capture(true, true));
        // Without this line, a capture that returned normally would pass unnoticed.
        ADD_FAILURE() << "captured from our own window";
    } catch (const CorvaneError& error) {
        EXPECT_EQ(error.kind(), CorvaneError::Kind::emptySelection);
    }
    EXPECT_TRUE(base->captureCalls().isEmpty());
    // Unlike capture, peek refuses by returning nothing instead of throwing.
    EXPECT_EQ(guard.peek({10, 10}, true), std::nullopt);

    ownInFront = false;
    EXPECT_EQ(runTask(guard.capture(true, false)).text, QStringLiteral("Bonjour"));
    EXPECT_EQ(base->captureCalls(), (QList<InMemorySelectionService::CaptureCall>{{true, false}}));
}

TEST(EntryRoadsTest, AServicesTextTooLongFailsInTheSessionWithoutReachingTheModel) {
    FakeServices services;
    // With the model installed, a missing model cannot be what stops the text.
    services.provisioner->isInstalled = true;
    auto environment = services.environment();
    LiveShellWindows windows(*environment);
    windows.createPanel(*environment, {});
    ServicesProvider provider([&](WritingMode mode, const QString& text) { windows.run(mode, text); }, {});
    provider.translateSelection(QString(200000, u'a'));
    pump();
    const CorvaneError* error = environment->session->phase().error();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->kind(), CorvaneError::Kind::selectionTooLong);
    EXPECT_TRUE(services.scripted->calls().isEmpty());
}

} // namespace
} // namespace corvane
