/*
 * Resolves a folder path from environment variables in order of precedence, without checking that
 * the folder exists or creating it.
 */
#pragma once

#include <cstdlib>
#include <filesystem>

namespace corvane::lm::testing {

// Where scripts/fetch-test-data leaves large inputs (outside the repository).
inline std::filesystem::path testDataFolder() {
    if (const char* dir = std::getenv("CORVANE_TEST_DATA"); dir && *dir)
        return dir;
    // A variable set to an empty string counts as unset.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "corvane" / "test-data";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / ".cache" / "corvane" / "test-data";
}

} // namespace corvane::lm::testing
