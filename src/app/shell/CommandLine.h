#pragma once

#include <QString>
#include <QStringList>
#include <variant>

namespace corvane {

// What one run of the executable does, read from its whole argument vector (program path included).
namespace CommandLine {

struct SelfTest {
    bool operator==(const SelfTest&) const = default;
};
struct Snapshot {
    QString directory;
    bool operator==(const Snapshot&) const = default;
};
struct Icon {
    QString file;
    bool operator==(const Icon&) const = default;
};
struct Correct {
    QString text;
    bool operator==(const Correct&) const = default;
};
struct Launch {
    bool operator==(const Launch&) const = default;
};

using Command = std::variant<SelfTest, Snapshot, Icon, Correct, Launch>;

// "--selftest" anywhere wins; then the first "--snapshot", "--icon", "--correct" (in that order) that
// has an argument after it, taken unchanged. Whole-argument matches only; a switch with nothing after it
// is skipped, and only the first occurrence of each switch is looked at.
Command parse(const QStringList& arguments);

} // namespace CommandLine

} // namespace corvane
