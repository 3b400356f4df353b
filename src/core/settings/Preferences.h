#pragma once
// The enumerated preferences without a header of their own: the window appearance and how long the
// history keeps transcripts. Raw values are the case names.

#include "text/EnumNames.h"

#include <array>
#include <optional>
#include <string_view>

namespace sorvane::core {

enum class Appearance { system, light, dark };
// forever_: Qt defines `forever` as a macro, so the case carries an underscore; its raw value is
// "forever".
enum class HistoryRetention { off, week, month, forever_ };

namespace Appearances {
inline constexpr EnumNames<Appearance, 3> names{
    {{{Appearance::system, "system"}, {Appearance::light, "light"}, {Appearance::dark, "dark"}}}};
inline constexpr std::array<Appearance, 3> allCases = names.cases();
constexpr std::string_view rawValue(Appearance appearance) {
    return names.rawValue(appearance);
}
constexpr std::optional<Appearance> fromRawValue(std::string_view raw) {
    return names.fromRawValue(raw);
}
} // namespace Appearances

namespace HistoryRetentions {
inline constexpr EnumNames<HistoryRetention, 4> names{{{{HistoryRetention::off, "off"},
                                                        {HistoryRetention::week, "week"},
                                                        {HistoryRetention::month, "month"},
                                                        {HistoryRetention::forever_, "forever"}}}};
inline constexpr std::array<HistoryRetention, 4> allCases = names.cases();
constexpr std::string_view rawValue(HistoryRetention retention) {
    return names.rawValue(retention);
}
constexpr std::optional<HistoryRetention> fromRawValue(std::string_view raw) {
    return names.fromRawValue(raw);
}
// How far back entries are kept, in seconds: 0 for off, 7 and 30 days; none for forever_.
constexpr std::optional<double> keptSeconds(HistoryRetention retention) {
    switch (retention) {
    case HistoryRetention::off:
        return 0.0;
    case HistoryRetention::week:
        return 604800.0;
    case HistoryRetention::month:
        return 2592000.0;
    case HistoryRetention::forever_:
        break;
    }
    return std::nullopt;
}
} // namespace HistoryRetentions

} // namespace sorvane::core
