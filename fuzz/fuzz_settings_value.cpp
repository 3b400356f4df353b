// Decodes arbitrary bytes as a stored preference (the text of one value in a settings file). Decoding
// must never crash, hang or exhaust the stack; a value that decodes must be stored and read back as the
// same text.
#include "core/settings/StoredValue.h"

#include <cstdlib>
#include <string_view>

namespace StoredValue = sorvane::core::StoredValue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = StoredValue::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value) return 0;
    const std::string stored = StoredValue::encode(*value);
    const auto again = StoredValue::decode(stored);
    if (!again || StoredValue::encode(*again) != stored) std::abort();
    return 0;
}
