// Decodes arbitrary bytes as a history file ("history.json"). Decoding must never crash or hang; a
// history that decodes must survive writing and reading again unchanged, and its statistics and search
// must run on it.
#include "core/history/HistoryEntry.h"
#include "core/history/HistorySearch.h"
#include "core/history/HistoryStats.h"

#include <cstdlib>
#include <string_view>

using namespace sorvane::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const HistoryFile history = HistoryFile::decode(text);
        if (!(HistoryFile::decode(history.encoded()) == history)) std::abort();
        (void)HistoryStats::weekStats(history.entries, Date::fromUnixSeconds(1.75e9)).trend();
        const HistorySearch search(text.substr(0, 8), icu::Locale("en_US"));
        for (const auto& e : history.entries)
            (void)search.matches(e.text);
    } catch (const DecodingError& e) {
        if (std::string_view(e.what()).empty()) std::abort();
    }
    return 0;
}
