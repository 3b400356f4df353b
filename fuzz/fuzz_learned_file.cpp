// Decodes arbitrary bytes as a learned-corrections file ("learned.json"). Decoding must never crash or
// hang; corrections that decode must survive writing and reading again unchanged.
#include "core/rules/LearnedCorrections.h"
#include "core/rules/Snippet.h"

#include <cstdlib>
#include <string_view>

using sorvane::core::LearnedCorrections;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const LearnedCorrections learned =
            LearnedCorrections::decode(std::string_view(reinterpret_cast<const char*>(data), size));
        const LearnedCorrections again = LearnedCorrections::decode(learned.encoded());
        if (!(again == learned)) std::abort();
    } catch (const sorvane::core::RulesDecodingError& e) {
        if (std::string_view(e.what()).empty()) std::abort();
    }
    return 0;
}
