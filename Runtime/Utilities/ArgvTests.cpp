#include "Runtime/Utilities/Argv.h"

#include "Runtime/Logging/LogReporter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets up a command line and restores an empty one and the default stack-trace log type afterwards.
struct CommandLine {
    explicit CommandLine(std::vector<const char*> arguments) : argv(std::move(arguments)) {
        SetupCommandLine(static_cast<int>(argv.size()), argv.data());
    }
    ~CommandLine() {
        SetupCommandLine(0, nullptr);
        SetStackTraceLogType(1);
    }
    std::vector<const char*> argv;
};

} // namespace

TEST(CommandLine, OptionsMatchAnyCaseIncludingTheProgramName) {
    {
        CommandLine line({"vesprin", "-BATCHMODE"});
        EXPECT_TRUE(IsBatchMode());
        EXPECT_FALSE(IsInteractiveSession());
        EXPECT_FALSE(IsAutomated());
    }
    {
        CommandLine line({"-automated", "plain"});
        EXPECT_TRUE(IsAutomated());
        EXPECT_FALSE(IsInteractiveSession());
        EXPECT_FALSE(HasCommandLineOption("plain")); // no dash, no option
    }
    {
        CommandLine line({"vesprin", "-runNativeTests", "-debugallocator"});
        EXPECT_TRUE(IsRunningNativeTests());
        EXPECT_TRUE(HasCommandLineOption("debugallocator"));
        EXPECT_TRUE(IsInteractiveSession());
    }
}

TEST(CommandLine, StackTraceLogTypeTakesOnlyExactValues) {
    struct Case {
        const char* value;
        int32_t expected;
    };
    const Case cases[] = {{"None", 0}, {"ScriptOnly", 1}, {"Full", 2}, {"full", 1}, {"-Full", 1}};
    for (const Case& c : cases) {
        CommandLine line({"vesprin", "-stackTraceLogType", c.value});
        EXPECT_EQ(GetStackTraceLogType(), c.expected) << c.value;
    }
}

TEST(CommandLine, ValuesRunToTheNextDashArgument) {
    CommandLine line({"vesprin", "-files", "a", "b", "-other", "c", "-files", "d"});
    EXPECT_EQ(GetCommandLineOptionValues("files"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(GetCommandLineOptionValue("FILES"), "a");
    EXPECT_EQ(GetCommandLineOptionValues("other"), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(GetCommandLineOptionValues("missing").empty());
    EXPECT_EQ(GetCommandLineOptionValue("missing"), "");
}
