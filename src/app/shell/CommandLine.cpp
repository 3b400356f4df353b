/*
 * Settles the arguments in two passes that share no state. The first looks for a help or version
 * request anywhere, the second for the first double-dash word that is neither one of the launch
 * options nor one of Qt's. A help request therefore wins over a bad option, whichever comes first.
 * The caller gets an exit status to end with, or none to go on to the launch.
 */
#include "app/shell/CommandLine.h"

#include "app/AppFacts.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace sorvane::app::CommandLine {

namespace {

// Options of our own that go on to the launch (RemoteCommands reads them).
constexpr std::array<std::string_view, 3> launchOptions = {"--toggle", "--paste-last", "--correct-last"};
// Qt's own options, which QApplication accepts with one dash or two ("--platform offscreen"); their
// values are separate arguments and pass as plain words.
constexpr std::array<std::string_view, 17> qtOptions = {"platform",      "platformpluginpath",
                                                        "platformtheme", "plugin",
                                                        "qmljsdebugger", "qwindowgeometry",
                                                        "qwindowtitle",  "qwindowicon",
                                                        "reverse",       "session",
                                                        "style",         "stylesheet",
                                                        "widgetcount",   "display",
                                                        "name",          "nograb",
                                                        "dograb"};

// The argument must start with two dashes, as answer() has checked: remove_prefix() on a shorter
// view is undefined.
bool isQtOption(std::string_view argument) {
    argument.remove_prefix(2);
    // Cuts off an attached value: "platform=offscreen" becomes "platform". Without an equals sign
    // find() gives npos and the whole name stays.
    argument = argument.substr(0, argument.find('='));
    return std::find(qtOptions.begin(), qtOptions.end(), argument) != qtOptions.end();
}

} // namespace

// Written by hand, so a change to launchOptions needs one here too. Status 1 in this text does not
// come from answer(), which gives only 0, 2 or none.
std::string usage() {
    return "Usage: sorvane [OPTION]\n"
           "Private, on-device dictation: hold the dictation key (right Ctrl unless you chose another)\n"
           "anywhere, speak, and release; the text is typed into the field that has the focus.\n"
           "\n"
           "Without an option, starts Sorvane in the tray, or shows the main window of the Sorvane\n"
           "that is already running.\n"
           "\n"
           "  --toggle        ask the running Sorvane to start or stop a dictation\n"
           "  --paste-last    ask the running Sorvane to paste the last transcript again\n"
           "  --correct-last  ask the running Sorvane to open the window that corrects the last dictation\n"
           "  --version       print the version and exit\n"
           "  -h, --help      print this help and exit\n"
           "\n"
           "Exit status: 0 when done, 1 when the running Sorvane could not be reached, 2 for a bad option.\n"
           "The environment variables of scripted runs and the files Sorvane keeps are described in\n"
           "sorvane(1).\n";
}

// Ends without a line break; answer() adds it.
std::string versionLine() {
    return "sorvane " + appVersion() + " (build " + buildNumber() + ", " +
           std::string(core::Editions::rawValue(currentEdition())) + " edition, " + architecture() + ")";
}

std::optional<int> answer(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            out << usage();
            return 0;
        }
        if (argument == "--version") {
            out << versionLine() << '\n';
            return 0;
        }
    }
    for (const std::string& argument : arguments) {
        // Searching backwards from position 0 tests only the start of the word. Values such as
        // "offscreen" and words with a single dash pass through unexamined.
        if (argument.rfind("--", 0) != 0) continue;
        // Compares the whole word, so "--toggle=1" is refused, while a Qt option may carry a value
        // after an equals sign.
        if (std::find(launchOptions.begin(), launchOptions.end(), argument) != launchOptions.end()) continue;
        if (isQtOption(argument)) continue;
        err << "sorvane: unknown option '" << argument << "'\nTry 'sorvane --help' for more information.\n";
        // Stops at the first unknown option, so the message names just one.
        return 2;
    }
    return std::nullopt;
}

} // namespace sorvane::app::CommandLine
