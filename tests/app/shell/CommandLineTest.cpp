/*
 * Runs argument lists through parse and compares the resulting command, flattened to a short text
 * by describe, with a table of expected texts.
 */
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using namespace CommandLine;

std::string describe(const Command& command) {
    return std::visit(
        [](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            // The branch is chosen at compile time, so c.directory is compiled just for Snapshot.
            // A type without a branch of its own ends up as "launch".
            if constexpr (std::is_same_v<T, SelfTest>)
                return "selftest";
            else if constexpr (std::is_same_v<T, Snapshot>)
                return "snapshot " + c.directory.toStdString();
            else if constexpr (std::is_same_v<T, Icon>)
                return "icon " + c.file.toStdString();
            else if constexpr (std::is_same_v<T, Correct>)
                return "correct " + c.text.toStdString();
            else
                return "launch";
        },
        command);
}

TEST(CommandLineTest, DispatchTable) {
    struct Case {
        QStringList arguments; // after the program path
        std::string expected;
    };
    // A self-test wins wherever it stands, and snapshot or icon wins over correct. The first
    // complete use of an option counts, and the next argument is its value even if it looks like
    // an option: "--snapshot --icon" gives the directory "--icon". An option with nothing after it
    // is ignored, as are other spellings.
    const Case cases[] = {
        {{}, "launch"},
        {{"--selftest"}, "selftest"},
        {{"--correct", "Je suis allé", "--selftest"}, "selftest"},
        {{"--snapshot", "/out", "--selftest"}, "selftest"},
        {{"--icon", "/i.png", "--snapshot"}, "icon /i.png"},
        {{"--snapshot", "/a", "--snapshot", "/b"}, "snapshot /a"},
        {{"--snapshot", "--icon"}, "snapshot --icon"},
        {{"--correct", "--snapshot", "/d"}, "snapshot /d"},
        {{"--icon", "/i.png", "--correct", "t"}, "icon /i.png"},
        {{"--correct", "two words"}, "correct two words"},
        {{"--correct", "a", "--correct", "b"}, "correct a"},
        {{"--correct", "--selftes"}, "correct --selftes"},
        {{"--correct"}, "launch"},
        {{"--correct=texte"}, "launch"},
        {{"--SELFTEST", "--Correct", "x"}, "launch"},
        {{"unknown", "-x"}, "launch"},
    };
    for (const Case& c : cases) {
        // The first element is the program path, which parse must not take for an option.
        QStringList arguments{QStringLiteral("/usr/bin/corvane")};
        arguments += c.arguments;
        EXPECT_EQ(describe(parse(arguments)), c.expected) << arguments.join(' ').toStdString();
    }
}

} // namespace
} // namespace corvane
