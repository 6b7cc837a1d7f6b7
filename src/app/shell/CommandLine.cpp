#include "shell/CommandLine.h"

#include <optional>

namespace corvane::CommandLine {

namespace {

// The argument right after the first occurrence of the switch, when there is one.
std::optional<QString> valueAfter(const QStringList& arguments, QLatin1String name) {
    const qsizetype at = arguments.indexOf(name);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

} // namespace

Command parse(const QStringList& arguments) {
    if (arguments.contains(QLatin1String("--selftest")))
        return SelfTest{};
    if (auto directory = valueAfter(arguments, QLatin1String("--snapshot")))
        return Snapshot{*directory};
    if (auto file = valueAfter(arguments, QLatin1String("--icon")))
        return Icon{*file};
    if (auto text = valueAfter(arguments, QLatin1String("--correct")))
        return Correct{*text};
    return Launch{};
}

} // namespace corvane::CommandLine
