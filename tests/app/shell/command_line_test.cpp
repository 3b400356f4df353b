// The command line read before the launch: what answers at once, what is refused, what goes on.
#include "app/AppFacts.h"
#include "app/shell/CommandLine.h"

#include <gtest/gtest.h>
#include <sstream>

namespace sorvane::app {
namespace {

// Runs argument lists through CommandLine::answer with fresh string streams in place of the real
// output, and compares the returned status and what each stream received. A status of nullopt
// means that the launch goes on, 0 that the question was answered, and 2 that an option was
// refused. A second test ties the usage text to the options that answer accepts.
struct Case {
    std::vector<std::string> arguments;
    std::optional<int> status;
    // Empty means that the stream must stay empty, not that its content is ignored.
    std::string out; // a text the output holds
    std::string err; // a text the error output holds
};

TEST(CommandLine, AnswersRefusesOrGoesOnToTheLaunch) {
    const std::string version = "sorvane " + appVersion() + " (build " + buildNumber() + ", ";
    const std::vector<Case> cases = {
        {{}, std::nullopt, "", ""},
        {{"--toggle"}, std::nullopt, "", ""},
        {{"--paste-last"}, std::nullopt, "", ""},
        {{"--correct-last"}, std::nullopt, "", ""},
        {{"--help"}, 0, "Usage: sorvane [OPTION]", ""},
        {{"-h"}, 0, "  --correct-last", ""},
        {{"--toggle", "--help"}, 0, "Usage: sorvane", ""},
        {{"--version"}, 0, version, ""},
        {{"--bogus", "--version"}, 0, version, ""},
        {{"--togle"}, 2, "", "sorvane: unknown option '--togle'\nTry 'sorvane --help'"},
        {{"--toggle", "--verbose"}, 2, "", "unknown option '--verbose'"},
        // Qt's own options, with one dash or two, and their values.
        {{"--platform", "offscreen"}, std::nullopt, "", ""},
        {{"-platform", "offscreen", "--toggle"}, std::nullopt, "", ""},
        {{"--qmljsdebugger=port:3768"}, std::nullopt, "", ""},
        {{"--style=Fusion"}, std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        const auto status = CommandLine::answer(c.arguments, out, err);
        // front() on an empty vector is undefined, and the first row has no arguments.
        const std::string label = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(status, c.status) << label;
        // Searching for an empty string succeeds at position 0 of any output, so silence needs its
        // own comparison.
        if (c.out.empty())
            EXPECT_EQ(out.str(), "") << label;
        else
            EXPECT_NE(out.str().find(c.out), std::string::npos) << label << ": " << out.str();
        if (c.err.empty())
            EXPECT_EQ(err.str(), "") << label;
        else
            EXPECT_NE(err.str().find(c.err), std::string::npos) << label << ": " << err.str();
    }
}

TEST(CommandLine, TheHelpNamesEveryOptionTheProgramAccepts) {
    const std::string help = CommandLine::usage();
    for (const char* option : {"--toggle", "--paste-last", "--correct-last", "--version", "--help"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
        std::ostringstream out, err;
        // Both nullopt (go on, as for --toggle) and 0 (answered, as for --help) differ from 2, so
        // either counts as accepted.
        EXPECT_NE(CommandLine::answer({option}, out, err), 2) << option << " is accepted";
    }
}

} // namespace
} // namespace sorvane::app
