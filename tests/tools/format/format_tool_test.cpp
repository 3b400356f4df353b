// End-to-end runs of the built sorvane-format: options, files, exit statuses, and the pipeline with the
// real natural-language stand-ins.

#include "support/TempFolder.h"
#include "tools/format/FormatCommand.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using sorvane::tools::exitNothing;
using sorvane::tools::exitOk;

namespace {

// What one run left behind. The status is the tool's exit status, or 128 plus the signal number if
// a signal ended it; -1 stands until the run has been waited for.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

class FormatTool : public ::testing::Test {
protected:
    // Writes the contents unchanged into the scratch folder and returns the full path. The stream
    // is a temporary, closed at the end of its statement, so the bytes are in the file before a
    // tool run can open it. A second call with the same name replaces the file.
    std::string file(const std::string& name, const std::string& contents) const {
        const auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }
    // A FIFO no one writes to: opening it for reading the usual way waits forever.
    std::string fifo(const std::string& name) const {
        const auto path = folder_ / name;
        ::mkfifo(path.c_str(), 0600);
        return path.string();
    }
    // Reads the whole file as bytes. A file that can't be opened gives an empty string, not an
    // error.
    static std::string slurp(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Runs the tool with the arguments and the input on standard input (through files, so no pipe can
    // fill up).
    ToolRun run(const std::vector<std::string>& args, const std::string& input = "") const {
        // These three names are reused by every run in a test, so a test file called "stdin",
        // "stdout" or "stderr" would be overwritten. The output is read back before run returns,
        // which lets a test call it repeatedly.
        const auto in = file("stdin", input), out = (folder_ / "stdout").string(),
                   err = (folder_ / "stderr").string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The streams are redirected in the child alone, so the test's own output stays where
            // it was. Status 127 marks a failed redirection or a failed execv, apart from the
            // statuses the tests expect; _exit leaves without flushing buffers copied from the
            // parent.
            if (!std::freopen(in.c_str(), "rb", stdin) || !std::freopen(out.c_str(), "wb", stdout) ||
                !std::freopen(err.c_str(), "wb", stderr))
                ::_exit(127);
            // A tool blocked for good (on a FIFO given as a file) is ended by the alarm, so the test
            // fails instead of hanging; the alarm outlives execv.
            ::alarm(60);
            // The pointers refer to the strings in args, which stay alive until execv replaces the
            // process. The tool's path goes first as argv[0], so the options start at index 1.
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(SORVANE_FORMAT_TOOL));
            for (const auto& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            // execv finds the end of the list by this null pointer.
            argv.push_back(nullptr);
            ::execv(SORVANE_FORMAT_TOOL, argv.data());
            ::_exit(127);
        }
        ToolRun result;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A crash can't pass for an ordinary exit: a segmentation fault, signal 11 on Linux, gives
        // 139, and the alarm, signal 14, gives 142.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = slurp(out);
        result.err = slurp(err);
        return result;
    }

    // Has to be declared before folder_, because members are initialized in the order of their
    // declaration and folder_ takes its path from this one.
    const sorvane::testing::TempFolder scratch_;
    const std::filesystem::path folder_ = scratch_.path();
};

// In this raw string the \n of the signature is two characters, a JSON escape; it becomes a line
// feed only when the tool decodes the file.
const char* const rules = R"({
  "dictionary" : [
    { "id" : "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "soundsLike" : [ "cooper netties" ], "word" : "Kubernetes" }
  ],
  "snippets" : [
    { "cue" : "my address", "expansion" : "12 Harbour Road", "id" : "0A1B2C3D-4E5F-4071-8899-AABBCCDDEEFF" },
    { "cue" : "my signature", "expansion" : "Best regards,\nAnna", "id" : "1A1B2C3D-4E5F-4071-8899-AABBCCDDEEFF" }
  ]
})";

// The date is a number here. A file whose date is a string is refused, as the "today" case further
// down shows.
const char* const learned = R"({
  "entries" : [
    { "date" : 787000000.5, "heard" : "graph ana", "id" : "2A1B2C3D-4E5F-4071-8899-AABBCCDDEEFF", "written" : "Grafana" }
  ],
  "forgotten" : []
})";

} // namespace

// Covers unknown options and values, missing values, values given to options that take none, stray
// arguments, and --detect combined with --explain. Valid input is supplied each time, so the empty
// output shows that nothing was formatted.
TEST_F(FormatTool, BadOptionsExitWithStatus2) {
    const std::vector<std::vector<std::string>> cases = {
        {"--tone", "loud"},
        {"--tone"},
        {"--fillers", "maybe"},
        {"--emoji=yes"},
        {"--language", "es"},
        {"--soft-breaks", "1,,2"},
        {"--soft-breaks", "-1"},
        {"--soft-breaks", "x"},
        {"--bogus"},
        {"some", "text"},
        {"--help=now"},
        {"--version=1"},
        {"--detect", "--explain"},
        {"--rules"},
    };
    for (const auto& args : cases) {
        const ToolRun r = run(args, "hello there");
        EXPECT_EQ(r.status, 2) << args[0];
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the program's name.
        EXPECT_EQ(r.err.rfind("sorvane-format: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << args[0];
    }
}

TEST_F(FormatTool, HelpListsTheOptions) {
    const ToolRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option :
         {"--tone", "--fillers", "--backtracking", "--lists", "--emoji", "--language", "--soft-breaks",
          "--rules", "--learned", "--lines", "--detect", "--explain", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST_F(FormatTool, VersionPrintsTheProgramAndItsVersion) {
    const ToolRun r = run({"--version"}, "not read");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string("sorvane-format ") + SORVANE_VERSION + "\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(FormatTool, FilesThatCannotBeReadOrDecodedExitWithStatus1) {
    // Well-formed JSON, but without "snippets", so it can be read and still isn't accepted as
    // rules.
    const auto damaged = file("rules.json", R"({"dictionary": []})");
    // Files that can't be read and files that can't be decoded have different messages. A folder
    // and a FIFO belong to the first group. The last case holds a complete rules document followed
    // by a NUL and an "x", which would be accepted if decoding stopped at the NUL.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--rules", (folder_ / "missing.json").string()}, "couldn't read the rules file"},
        {{"--rules", damaged}, "is not a rules file"},
        {{"--rules", folder_.string()}, "couldn't read the rules file"},
        {{"--learned", file("learned.json", R"({"entries": [{"date": "today"}], "forgotten": []})")},
         "is not a learned-corrections file"},
        {{"--learned", file("text.json", "not json")}, "is not a learned-corrections file"},
        {{"--rules", fifo("rules.fifo")}, "couldn't read the rules file"},
        {{"--learned", fifo("learned.fifo")}, "': not a regular file"},
        {{"--rules", file("nul.json", std::string(R"({"dictionary": [], "snippets": []})") + '\0' + "x")},
         "is not a rules file"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.args, "hello");
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // The tool reports a damaged file; it never moves or rewrites it.
    EXPECT_EQ(slurp(damaged), R"({"dictionary": []})");
}

// One sentence passes through every source of changes: the filler goes, the dictionary writes
// "Kubernetes", the learned correction writes "Grafana", and the snippet replaces "my address".
TEST_F(FormatTool, FinishesATranscriptWithRulesAndLearnedCorrections) {
    const ToolRun r = run({"--rules", file("rules.json", rules), "--learned", file("learned.json", learned)},
                          "Um, so we run cooper netties and graph ana at my address.\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "So we run Kubernetes and Grafana at 12 Harbour Road.\n");
}

TEST_F(FormatTool, OptionsChangeTheResult) {
    // Holds one thing for each option to act on: "Um" for the fillers, "5pm, no, 6pm" for
    // backtracking, and the capitals for the tone.
    const std::string text = "Um, let's meet at 5pm, no, 6pm on monday. Thanks!";
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "Let's meet at 6pm on monday. Thanks!\n"},
        {{"--fillers", "off"}, "Um, let's meet at 6pm on monday. Thanks!\n"},
        {{"--backtracking", "off"}, "Let's meet at 5pm, no, 6pm on monday. Thanks!\n"},
        {{"--fillers=off", "--backtracking=off"}, "Um, let's meet at 5pm, no, 6pm on monday. Thanks!\n"},
        {{"--tone", "veryCasual"}, "let's meet at 6pm on monday. thanks!\n"},
        // Without a language only the language-neutral fillers go; self-corrections need a language.
        {{"--language", "none"}, "Let's meet at 5pm, no, 6pm on monday. Thanks!\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.args, text);
        EXPECT_EQ(r.status, 0) << r.err;
        // The first case has no arguments, so args[0] may be used only after the check for empty.
        EXPECT_EQ(r.out, c.expected) << (c.args.empty() ? "defaults" : c.args[0]);
    }
    EXPECT_EQ(run({"--emoji", "on"}, "great job thumbs up emoji").out, "Great job \U0001F44D\n");
}

TEST_F(FormatTool, NumbersAndAddressesComeOutAsTheyWentIn) {
    const auto email = file("email.json", R"({"dictionary": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "soundsLike": ["email"], "word": "e-mail"}], "snippets": []})");
    // In the German case the commas inside the amounts must be told from those around "nein"; the
    // correction then replaces "3,50 Euro" as a whole. In the next case the period after the link
    // ends the sentence, so "it" gets a capital.
    const struct {
        std::vector<std::string> args;
        std::string input, expected;
    } cases[] = {
        {{"--language", "de"}, "Das kostet 3,50 Euro, nein, 4,50 Euro", "Das kostet 4,50 Euro\n"},
        {{"--language", "en", "--tone", "casual"},
         "check out https://example.com/docs?id=5. it has everything",
         "Check out https://example.com/docs?id=5. It has everything\n"},
        {{"--language", "en", "--rules", email},
         "write to info.email@example.com today",
         "Write to info.email@example.com today\n"},
        // The dictionary still corrects the word standing on its own.
        {{"--language", "en", "--rules", email}, "send an email to me", "Send an e-mail to me\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.args, c.input);
        EXPECT_EQ(r.status, exitOk) << r.err;
        EXPECT_EQ(r.out, c.expected) << c.input;
    }
}

// The input has four lines: one whose snippet contains a line feed, an empty one, one ending in CR
// LF, and one without an ending. The line feed inside the transcript is written as a backslash and
// an "n", so the four inputs still give four output lines.
TEST_F(FormatTool, LinesModeWritesOneLinePerTranscript) {
    const ToolRun r =
        run({"--lines", "--rules", file("rules.json", rules)},
            "thanks for the help. my signature\n\nwe use cooper netties.\r\nlast line without a line feed");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "Thanks for the help.\\nBest regards,\\nAnna\n\nWe use Kubernetes.\nLast line without a line feed\n");
}

TEST_F(FormatTool, DetectsTheLanguageOnce) {
    const ToolRun r =
        run({"--lines", "--detect"}, "we should meet tomorrow morning at the office with the whole team\n"
                                     "wir sollten uns morgen früh im Büro mit dem ganzen Team treffen\n"
                                     "ok\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "en\nde\nnone\n");
    // A language given on the command line is the answer even for "ok", which by itself was too
    // little to detect. In the same way "none" wins over a text that is plainly English.
    EXPECT_EQ(run({"--detect", "--language", "fr"}, "ok").out, "fr\n");
    EXPECT_EQ(run({"--detect", "--language", "none"}, "we should meet tomorrow morning at the office").out,
              "none\n");
}

TEST_F(FormatTool, ExplainLabelsEveryStep) {
    const ToolRun r = run({"--explain", "--rules", file("rules.json", rules)}, "Um, we use cooper netties.");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> labels;
    // Takes the part of each output line before its first colon, so "dictionary: Um, we use
    // Kubernetes." gives "dictionary".
    for (std::size_t start = 0; start < r.out.size();) {
        const auto end = r.out.find('\n', start);
        const std::string line = r.out.substr(start, end - start);
        labels.push_back(line.substr(0, line.find(':')));
        start = end + 1;
    }
    // The comparison covers the order as well as the names, so adding, renaming or moving a step
    // changes this list.
    EXPECT_EQ(labels, (std::vector<std::string>{"input", "rejoin", "normalize", "language", "dictionary",
                                                "clean", "rules", "format"}));
    // "Um" is still there after the dictionary step and gone in the last one, which shows that
    // each line carries the text as it stood at that step.
    EXPECT_NE(r.out.find("dictionary: Um, we use Kubernetes.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("format: We use Kubernetes.\n"), std::string::npos) << r.out;
}

TEST_F(FormatTool, NeverCrashesOnOddInput) {
    // The second input has bytes that can't occur in UTF-8 and an encoded surrogate, ed a0 80,
    // which UTF-8 forbids. The third gives its length, 10, because the constructor would otherwise
    // stop at the NUL after "nul".
    const struct {
        std::string input;
        int status; // exitNothing for input that says nothing
    } inputs[] = {
        {"", exitNothing},
        {"\xff\xfe invalid \xc3 bytes \xed\xa0\x80", exitOk},
        {std::string("nul\0inside", 10), exitOk},
        {"...!!!???", exitNothing},
        {"\U0001F600\U0001F600 \u0301\u0301 \u202e", exitOk},
        {std::string(20000, 'a') + " " + std::string(5000, '.'), exitOk},
    };
    for (const auto& [input, status] : inputs) {
        // Runs each input with the defaults and then with more of the steps switched on. The break
        // at 99999 lies beyond even the longest input, which has 25001 characters.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{},
              {"--lines", "--lists", "on", "--emoji", "on", "--soft-breaks", "0,3,99999"}}) {
            const ToolRun r = run(args, input);
            EXPECT_EQ(r.status, status) << r.err;
            EXPECT_TRUE(r.err.empty()) << r.err;
        }
    }
    // EF BF BD is U+FFFD in UTF-8: the invalid byte is replaced by that character and not silently
    // dropped.
    EXPECT_NE(run({}, "bad \xff byte").out.find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(FormatTool, ATranscriptThatSaysNothingGivesNoTextAndItsOwnStatus) {
    // Fillers, a command with nothing before it to remove, and mere white space all leave no text,
    // not even a line feed.
    for (const char* input : {"uh, hmm", "Um.", "Scratch that.", "  \n"}) {
        const ToolRun r = run({}, input);
        EXPECT_EQ(r.status, exitNothing) << input;
        EXPECT_EQ(r.out, "") << input;
    }
    // A line that says nothing keeps its place; the status tells whether any line said something.
    ToolRun r = run({"--lines"}, "um\nwe meet at noon\nscratch that");
    EXPECT_EQ(r.status, exitOk) << r.err;
    EXPECT_EQ(r.out, "\nWe meet at noon\n\n");
    // With no line saying anything the status changes, but both empty lines are still written, so
    // output and input lines keep matching.
    r = run({"--lines"}, "um\nuh, hmm");
    EXPECT_EQ(r.status, exitNothing);
    EXPECT_EQ(r.out, "\n\n");
}

TEST_F(FormatTool, SoftBreaksRejoinSentences) {
    const std::string text = "We should go. Tomorrow maybe we can talk.";
    // Offset 14 is the "T" of "Tomorrow", counting from 0, so the period before it is taken as a
    // pause and the sentences are joined. Offset 3, the start of "should", has no sentence end
    // before it and changes nothing. Without the option the period stays.
    EXPECT_EQ(run({"--soft-breaks", "14"}, text).out, "We should go tomorrow maybe we can talk.\n");
    EXPECT_EQ(run({"--soft-breaks=3,14"}, text).out, "We should go tomorrow maybe we can talk.\n");
    EXPECT_EQ(run({}, text).out, "We should go. Tomorrow maybe we can talk.\n");
}
