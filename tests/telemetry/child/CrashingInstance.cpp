// A running instance for the crash tests: installs the crash handler on the folder given, says "ready",
// and crashes (abort) when a line arrives on its input; ends quietly when its input closes.
#include "telemetry/CrashHandler.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2 || !corvane::CrashHandler::install(QString::fromLocal8Bit(argv[1])))
        return 2;
    std::puts("ready");
    std::fflush(stdout);
    char line[8];
    if (!std::fgets(line, sizeof line, stdin))
        return 0;
    std::abort();
}
