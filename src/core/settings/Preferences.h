#pragma once
// The enumerated preferences without a header of their own: the window appearance and how long the
// history keeps transcripts. Raw values are the case names.

#include <array>
#include <optional>
#include <string_view>

namespace sorvane::core {

enum class Appearance { system, light, dark };
// forever_: Qt defines `forever` as a macro, so the case carries an underscore; its raw value is
// "forever".
enum class HistoryRetention { off, week, month, forever_ };

namespace Appearances {
inline constexpr std::array<Appearance, 3> allCases = {Appearance::system, Appearance::light,
                                                       Appearance::dark};
// "system", "light", "dark".
constexpr std::string_view rawValue(Appearance appearance) {
    constexpr std::array<std::string_view, 3> names = {"system", "light", "dark"};
    return names[static_cast<std::size_t>(appearance)];
}
constexpr std::optional<Appearance> fromRawValue(std::string_view raw) {
    for (const auto appearance : allCases)
        if (rawValue(appearance) == raw) return appearance;
    return std::nullopt;
}
} // namespace Appearances

namespace HistoryRetentions {
inline constexpr std::array<HistoryRetention, 4> allCases = {
    HistoryRetention::off, HistoryRetention::week, HistoryRetention::month, HistoryRetention::forever_};
// "off", "week", "month", "forever".
constexpr std::string_view rawValue(HistoryRetention retention) {
    constexpr std::array<std::string_view, 4> names = {"off", "week", "month", "forever"};
    return names[static_cast<std::size_t>(retention)];
}
constexpr std::optional<HistoryRetention> fromRawValue(std::string_view raw) {
    for (const auto retention : allCases)
        if (rawValue(retention) == raw) return retention;
    return std::nullopt;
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
