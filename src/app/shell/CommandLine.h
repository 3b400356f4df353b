#pragma once
// The command line of `sorvane` read before anything else starts: `--help` and `--version` answer at
// once (without a display or a session bus, as every command-line program does), an option nobody knows
// is refused, and everything else goes on to the launch (the commands for the running instance, Qt's own
// options).

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace sorvane::app::CommandLine {

// The help text of `sorvane --help`.
std::string usage();
// "sorvane 0.1.0 (build 1, standard edition, x86_64)".
std::string versionLine();

// `arguments` without the program name. 0 after printing the help or the version to `out`; 2 after
// naming an unknown option on `err`; none when the program goes on to launch.
std::optional<int> answer(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace sorvane::app::CommandLine
