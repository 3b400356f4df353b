/*
 * Runs the command-line formatter from its arguments to its exit status. parseArguments yields
 * either a filled command or an error message; runFormat then answers help or version, loads the
 * rule files, reads the whole input and compiles the rules once. Each transcript passes through
 * process, which trims and decodes it, hands it to Finishing and writes the result. What process
 * returns decides whether the run ends with exitOk or exitNothing.
 */
#include "tools/format/FormatCommand.h"

#include "core/rules/Snippet.h"
#include "text/Utf8.h"

#include <charconv>
#include <iostream>
#include <iterator>
#include <sstream>

namespace sorvane::tools {

namespace {

const char* const program = "sorvane-format";

std::optional<bool> onOff(const std::string& value) {
    if (value == "on") return true;
    if (value == "off") return false;
    return std::nullopt;
}

// "12,40" gives 12 and 40. One bad piece rejects the whole list: an empty one, as in "12," or an
// empty value, trailing characters as in "12a", a negative number, or one too large for 32 bits.
std::optional<std::vector<std::int32_t>> softBreakList(const std::string& value) {
    std::vector<std::int32_t> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        const std::string piece =
            value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::int32_t n = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
        if (piece.empty() || error != std::errc() || end != piece.data() + piece.size() || n < 0)
            return std::nullopt;
        out.push_back(n);
        if (comma == std::string::npos) break;
        // After a trailing comma start equals the size, for which substr returns an empty piece
        // that the test above rejects.
        start = comma + 1;
    }
    return out;
}

// Line feeds (and a carriage return before one) as the two characters "\n".
std::string oneLine(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops the carriage return only when a line feed follows; the next round writes that line
        // feed. A lone carriage return is copied.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n')
            out += "\\n";
        else
            out += text[i];
    }
    return out;
}

std::string languageCode(std::optional<text::StyleLanguage> language) {
    return language ? std::string(text::StyleLanguages::rawValue(*language)) : "none";
}

// One transcript as the tool receives it: UTF-8 (invalid bytes become U+FFFD), white space and line
// breaks around it trimmed.
icu::UnicodeString transcript(std::string_view utf8Text) {
    // Trimming comes first, on the raw bytes, so damaged bytes at either end are kept and show up
    // as U+FFFD.
    return text::Utf8::decode(text::Utf8::trimmedWhitespace(utf8Text));
}

// Writes the result of one transcript; false when the transcript says nothing.
bool process(const FormatCommand& command, const core::CompiledRules& rules, std::string_view input,
             bool singleLine, std::ostream& out, const text::NaturalLanguage& nl) {
    const icu::UnicodeString text = transcript(input);
    if (command.detectOnly) {
        out << languageCode(core::Finishing::detect(text, command.settings, rules, nl)) << '\n';
        // Detection counts as having said something, so --detect does not lead to exitNothing.
        return true;
    }
    const core::Finishing::Result result =
        core::Finishing::run(text, command.settings, rules, nl, command.explain);
    if (command.explain) {
        // Steps are put on one line each even without --lines, and are printed even if the
        // transcript says nothing; the return value still reports that.
        for (const auto& step : result.steps)
            out << step.label << ": " << oneLine(text::Utf8::encode(step.text)) << '\n';
    } else if (!result.saysNothing) {
        const std::string finished = text::Utf8::encode(result.text);
        out << (singleLine ? oneLine(finished) : finished) << '\n';
    } else if (singleLine) {
        out << '\n'; // keeps one output line per input line
    }
    return !result.saysNothing;
}

} // namespace

// The defaults named here are plain text, while the real ones come from Finishing::defaultOptions
// and the command's initial values, so a change there must be repeated here.
const char* usage() {
    return "Usage: sorvane-format [OPTION]...\n"
           "Reads UTF-8 text from standard input and writes it finished the way Sorvane finishes a\n"
           "dictation: soft breaks rejoined, capitals normalised, the language detected, the dictionary\n"
           "with learned corrections, fillers and self-corrections removed, the dictionary and snippets,\n"
           "then emoji, lists, capitals and punctuation in the chosen tone.\n"
           "\n"
           "  --tone formal|casual|veryCasual   the tone (default formal)\n"
           "  --fillers on|off                  remove fillers and stutters (default on)\n"
           "  --backtracking on|off             resolve spoken self-corrections (default on)\n"
           "  --lists on|off                    format spoken enumerations as lists (default off)\n"
           "  --emoji on|off                    turn spoken emoji names into emoji (default off)\n"
           "  --language auto|none|en|de|fr     detect the language, or use this answer (default auto)\n"
           "  --soft-breaks N[,N...]            soft breaks of the transcript (UTF-16 offsets)\n"
           "  --rules FILE                      a rules file (rules.json: dictionary and snippets)\n"
           "  --learned FILE                    a learned-corrections file (learned.json)\n"
           "  --lines                           every input line is one transcript; line feeds inside a\n"
           "                                    result are written as \\n\n"
           "  --detect                          print the detected language code, or none\n"
           "  --explain                         print the text after every step, labelled\n"
           "  --version                         print the version\n"
           "  --help                            print this help\n"
           "\n"
           "A transcript that says nothing (only hesitations, punctuation or \"scratch that\") gives no\n"
           "output; with --lines it gives an empty line.\n"
           "\n"
           "Exit status: 0 on success, 1 when a rules or learned file cannot be read or decoded,\n"
           "2 for a bad option, 3 when the transcript says nothing (with --lines: when no line says\n"
           "anything).\n";
}

std::variant<FormatCommand, std::string> parseArguments(const std::vector<std::string>& args) {
    FormatCommand command;
    command.settings.options = core::Finishing::defaultOptions();
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // "--tone=casual" splits into "--tone" and "casual". Only the first "=" counts, so
        // "--rules=a=b.json" names the file "a=b.json", and "--tone=" carries an empty value,
        // which differs from carrying none.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Returns the problem instead of setting the target when a value was attached, as in
        // "--lines=on".
        auto flag = [&](bool& target) -> std::optional<std::string> {
            if (value) return "option '" + name + "' takes no value";
            target = true;
            return std::nullopt;
        };
        // Advances the loop's own index when the value is a separate argument, so that argument is
        // not parsed again. It is taken even if it starts with a dash.
        auto takeValue = [&]() -> std::optional<std::string> {
            if (value) return value;
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        std::optional<std::string> problem;
        if (name == "--help") {
            problem = flag(command.help);
        } else if (name == "--version") {
            problem = flag(command.version);
        } else if (name == "--lines") {
            problem = flag(command.lines);
        } else if (name == "--detect") {
            problem = flag(command.detectOnly);
        } else if (name == "--explain") {
            problem = flag(command.explain);
        } else if (name == "--tone" || name == "--fillers" || name == "--backtracking" || name == "--lists" ||
                   name == "--emoji" || name == "--language" || name == "--soft-breaks" ||
                   name == "--rules" || name == "--learned") {
            const auto v = takeValue();
            if (!v) return "option '" + name + "' needs a value";
            auto invalid = [&](const char* expected) {
                return "invalid value '" + *v + "' for '" + name + "' (expected " + expected + ")";
            };
            auto& options = command.settings.options;
            if (name == "--tone") {
                const auto tone = text::Tones::fromRawValue(*v);
                if (!tone) return invalid("formal, casual or veryCasual");
                options.tone = *tone;
            } else if (name == "--language") {
                if (*v == "auto") {
                    command.settings.detectLanguage = true;
                } else if (*v == "none") {
                    command.settings.detectLanguage = false;
                    // Clears a language set by an earlier option, so "--language de --language
                    // none" ends with none.
                    command.settings.forcedLanguage.reset();
                } else if (const auto language = text::StyleLanguages::fromRawValue(*v)) {
                    command.settings.detectLanguage = false;
                    command.settings.forcedLanguage = language;
                } else {
                    return invalid("auto, none, en, de or fr");
                }
            } else if (name == "--soft-breaks") {
                const auto breaks = softBreakList(*v);
                if (!breaks) return invalid("offsets such as 12,40");
                command.settings.softBreaks = *breaks;
            } else if (name == "--rules" || name == "--learned") {
                // runFormat takes an empty file name to mean that no file was given, so an empty
                // value would be ignored silently.
                if (v->empty()) return invalid("a file");
                (name == "--rules" ? command.rulesFile : command.learnedFile) = *v;
            } else {
                const auto on = onOff(*v);
                if (!on) return invalid("on or off");
                // The last branch catches whatever is left, here --emoji. A new on/off option
                // needs its own test in this chain as well as its name in the condition above, or
                // it would switch emoji.
                if (name == "--fillers")
                    options.removeFillers = *on;
                else if (name == "--backtracking")
                    options.fixBacktracking = *on;
                else if (name == "--lists")
                    options.formatLists = *on;
                else
                    options.emoji = *on;
            }
        } else if (name.rfind("-", 0) == 0) {
            // Shows the argument as typed, including any "=value" already cut from name.
            return "unknown option '" + args[i] + "'";
        } else {
            return "unexpected argument '" + args[i] + "' (the text is read from standard input)";
        }
        if (problem) return *problem;
    }
    // Tested after the loop, so the order of the two options does not matter. This error also wins
    // over --help.
    if (command.detectOnly && command.explain)
        return std::string("--detect and --explain cannot be combined");
    return command;
}

int runFormat(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
              const std::function<const text::NaturalLanguage&()>& language) {
    auto parsed = parseArguments(args);
    if (auto* message = std::get_if<std::string>(&parsed)) {
        err << program << ": " << *message << "\nTry '" << program << " --help' for more information.\n";
        return exitUsage;
    }
    FormatCommand& command = std::get<FormatCommand>(parsed);
    // Answered before any file or input is touched, so help works even next to an unreadable rules
    // file.
    if (command.help) {
        out << usage();
        return exitOk;
    }
    if (command.version) {
        out << program << ' ' << SORVANE_VERSION << '\n';
        return exitOk;
    }

    // Runs one reader and turns its two expected failures, an unreadable file and undecodable
    // content, into a message and false. Other exceptions pass through to the caller. The readers
    // assign to the command only after a successful read.
    const auto load = [&](const std::string& file, const char* kind, auto read) -> bool {
        try {
            read(file);
            return true;
        } catch (const std::filesystem::filesystem_error& e) {
            err << program << ": couldn't read the " << kind << " file '" << file
                << "': " << e.code().message() << '\n';
        } catch (const core::RulesDecodingError& e) {
            err << program << ": '" << file << "' is not a " << kind << " file: " << e.what() << '\n';
        }
        return false;
    };
    if (!command.rulesFile.empty() && !load(command.rulesFile, "rules", [&](const std::string& f) {
            command.rules = core::TextRules::read(f);
        }))
        return exitFileError;
    if (!command.learnedFile.empty() &&
        !load(command.learnedFile, "learned-corrections",
              [&](const std::string& f) { command.learned = core::LearnedCorrections::read(f); }))
        return exitFileError;

    // Reads to the end of input before anything is written; stream-buffer iterators keep white
    // space that formatted reading would skip. File errors have already returned, so they are
    // reported without waiting for input.
    const std::string input{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Requested only now, so help, version and failed runs return without calling the function.
    const text::NaturalLanguage& nl = language();
    const core::CompiledRules rules(command.rules, command.learned);
    bool saidSomething = false;
    if (!command.lines) {
        saidSomething = process(command, rules, input, false, out, nl);
    } else {
        std::size_t start = 0;
        // "a\nb" gives "a" and "b", and "a\n" gives only "a", because start then equals the size.
        // An empty line in between is still processed. Empty input never enters the loop and ends
        // with exitNothing.
        while (start < input.size()) {
            std::size_t end = input.find('\n', start);
            if (end == std::string::npos) end = input.size();
            // The operator |= always evaluates its right side; a short-circuiting || would stop
            // processing lines after the first one that says something.
            saidSomething |=
                process(command, rules, std::string_view(input).substr(start, end - start), true, out, nl);
            start = end + 1;
        }
    }
    out.flush();
    return saidSomething ? exitOk : exitNothing;
}

} // namespace sorvane::tools
