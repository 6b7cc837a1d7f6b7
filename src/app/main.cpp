#include "shell/ProcessEntry.h"

#include <cstdlib>

int main(int argc, char** argv) {
    std::exit(corvane::corvaneMain(argc, argv, corvane::SnapshotTools{}));
}
