// A process that writes a text back into the application in front, as Corvane does, and dies where its
// command line says: how a test sees what a write-back leaves behind when its process ends.
//   write <edits> <text>   captures the selection and writes the text over it through the accessibility
//                          bus, killed (SIGKILL) once <edits> editing calls have been answered (0: never)
//   paste <exit|kill> <text>  pastes the text into the application in front, then ends normally or is
//                          killed once the person's clipboard has been given back
// Prints "written" or "failed" on standard output.
#include "DesktopAccessibility.h"
#include "access/AtspiTextElement.h"
#include "access/LiveAccess.h"
#include "kit/app/CorvaneError.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <csignal>
#include <cstdio>

using namespace corvane;

namespace {

QCoro::Task<bool> writeBack(AtspiSelectionService& service, bool throughAccessibility, QString text) {
    try {
        const CapturedSelection selection =
            throughAccessibility ? co_await service.capture(false, true) : service.adopt(text);
        co_await service.replace(selection, text);
        co_return true;
    } catch (const CorvaneError& error) {
        std::fprintf(stderr, "writer: %s\n", error.what());
        co_return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    const bool throughAccessibility = arguments[1] == u"write";
    const QString text = arguments[3];
    if (throughAccessibility) {
        const int killAfter = arguments[2].toInt();
        AtspiTextElement::setAfterEditHook([killAfter](int edits) {
            if (edits == killAfter)
                std::raise(SIGKILL);
        });
    }
    const auto service = LiveAccess::selectionService();
    // Corvane is on the accessibility bus long before anyone asks it to write: a capture made before this
    // process is would find no focused element and fall back to a copy and a paste.
    if (throughAccessibility && !test::turnDesktopAccessibilityOn()) {
        std::puts("failed");
        return 1;
    }
    std::optional<bool> written;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<void> {
        written = co_await writeBack(*service, throughAccessibility, text);
        loop.quit();
    };
    auto running = run();
    if (!written)
        loop.exec();
    std::puts(*written ? "written" : "failed");
    std::fflush(stdout);
    if (!throughAccessibility && arguments[2] == u"kill")
        std::raise(SIGKILL);
    return 0;
}
