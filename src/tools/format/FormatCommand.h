#pragma once
// The command line of sorvane-format: options, messages and exit statuses.

#include "core/rules/Finishing.h"
#include "core/rules/LearnedCorrections.h"
#include "core/rules/TextRules.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <variant>
#include <vector>

namespace sorvane::tools {

inline constexpr int exitOk = 0;
inline constexpr int exitFileError = 1; // a rules or learned file that cannot be read or decoded
inline constexpr int exitUsage = 2;     // a bad option
inline constexpr int exitNothing = 3;   // the transcript (every transcript, with --lines) says nothing

struct FormatCommand {
    core::Finishing::Settings settings;
    core::TextRules rules;
    core::LearnedCorrections learned;
    std::string rulesFile;   // empty: no rules
    std::string learnedFile; // empty: no learned corrections
    bool lines = false;
    bool detectOnly = false;
    bool explain = false;
    bool help = false;
    bool version = false;
};

// The usage text of --help.
const char* usage();

// The command of the arguments (without the program name), or the message of the first bad one.
std::variant<FormatCommand, std::string> parseArguments(const std::vector<std::string>& args);

// Runs the whole tool: parses, loads the files, reads all of in, writes results to out and messages
// to err; gives the exit status. language is asked for the natural-language stand-ins only when text
// is processed.
int runFormat(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
              const std::function<const text::NaturalLanguage&()>& language);

} // namespace sorvane::tools
