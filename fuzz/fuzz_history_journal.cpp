// Replays arbitrary bytes as a history journal ("history.journal") over a small history. Replaying must
// never crash or hang; the changes it applied leave entries that survive the history file's writing and
// reading unchanged.
#include "core/history/HistoryJournal.h"

#include <cstdlib>
#include <string_view>

using namespace sorvane::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    HistoryEntries entries{{*Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"),
                            Date::fromUnixSeconds(1.75e9), "a b c", 1000, std::nullopt}};
    const auto replay = HistoryJournal::replay(text, std::nullopt, entries);
    if (replay.damaged == replay.reason.empty()) std::abort();
    const HistoryFile history{entries};
    if (!(HistoryFile::decode(history.encoded()) == history)) std::abort();
    return 0;
}
