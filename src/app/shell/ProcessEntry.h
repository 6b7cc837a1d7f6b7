#pragma once

#include <QString>
#include <functional>

namespace corvane {

// The renderers of the snapshot tooling, given by the executable; absent ones fail with their tool's line.
struct SnapshotTools {
    std::function<int(const QString& directory)> snapshot;
    std::function<int(const QString& file)> icon;
};

// The process entry: reads the command line once, runs one tool and returns its status, or starts the
// application and returns when its event loop ends.
int corvaneMain(int argc, char** argv, const SnapshotTools& tools);

} // namespace corvane
