/*
 * Starts the program through corvaneMain, handing it the snapshot and icon tools, and exits with
 * the status it returns; the icon tool also prints its message, if there is one, to stderr.
 */
#include "design/AppIcon.h"
#include "shell/ProcessEntry.h"
#include "snapshot/SnapshotRun.h"

#include <cstdio>
#include <cstdlib>

namespace {

int renderIcon(const QString& path) {
    const corvane::IconRenderResult result = corvane::renderIcon(path);
    if (!result.message.isEmpty()) {
        std::fputs(qUtf8Printable(result.message + QLatin1Char('\n')), stderr);
        std::fflush(stderr);
    }
    return result.status;
}

} // namespace

int main(int argc, char** argv) {
    std::exit(corvane::corvaneMain(argc, argv, corvane::SnapshotTools{.snapshot = corvane::runSnapshots, .icon = renderIcon}));
}
