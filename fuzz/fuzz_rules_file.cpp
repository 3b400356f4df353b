// Decodes arbitrary bytes as a rules file ("rules.json"). Decoding must never crash or hang; rules that
// decode must survive writing and reading again unchanged.
#include "core/rules/TextRules.h"

#include <cstdlib>
#include <string_view>

using sorvane::core::TextRules;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const TextRules rules =
            TextRules::decode(std::string_view(reinterpret_cast<const char*>(data), size));
        if (!(TextRules::decode(rules.encoded()) == rules)) std::abort();
    } catch (const sorvane::core::RulesDecodingError& e) {
        if (std::string_view(e.what()).empty()) std::abort();
    }
    return 0;
}
