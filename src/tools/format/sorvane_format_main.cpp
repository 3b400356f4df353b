// sorvane-format: finishes text from standard input the way Sorvane finishes a dictation.

#include "nlp/SorvaneNaturalLanguage.h"
#include "tools/format/FormatCommand.h"

#include <exception>
#include <iostream>

// Connects runFormat to the standard streams and turns a standard exception into a message and
// status 1.
int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    // Lives outside the lambda, which returns a plain reference: this pointer keeps the object
    // alive while runFormat uses it.
    std::shared_ptr<const sorvane::nlp::SorvaneNaturalLanguage> nl;
    try {
        const int status = sorvane::tools::runFormat(args, std::cin, std::cout, std::cerr,
                                                     [&]() -> const sorvane::text::NaturalLanguage& {
                                                         nl = sorvane::nlp::makeNaturalLanguage();
                                                         return *nl;
                                                     });
        // runFormat flushes after processing text, so a failed write, as on a full disk, shows
        // here and replaces its status.
        if (!std::cout) {
            std::cerr << "sorvane-format: couldn't write the output\n";
            return 1;
        }
        return status;
    } catch (const std::exception& e) {
        std::cerr << "sorvane-format: " << e.what() << '\n';
        return 1;
    }
}
