#pragma once
// The table of an enumeration's cases and their raw values (the names stored in files, settings and
// messages), with the two look-ups every such enumeration offers. It lives in the lowest module so that
// every module above can use it.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace sorvane {

template <typename Enum, std::size_t N>
class EnumNames {
public:
    using Entry = std::pair<Enum, std::string_view>;

    constexpr explicit EnumNames(std::array<Entry, N> entries) : entries_(entries) {}

    // The raw value of a case (empty for a value outside the table).
    constexpr std::string_view rawValue(Enum value) const {
        for (const auto& [which, name] : entries_)
            if (which == value) return name;
        return {};
    }
    // The case whose raw value is exactly the text, or none.
    constexpr std::optional<Enum> fromRawValue(std::string_view raw) const {
        for (const auto& [which, name] : entries_)
            if (name == raw) return which;
        return std::nullopt;
    }
    // Every case, in the table's order.
    constexpr std::array<Enum, N> cases() const {
        std::array<Enum, N> out{};
        for (std::size_t i = 0; i < N; ++i)
            out[i] = entries_[i].first;
        return out;
    }

private:
    std::array<Entry, N> entries_;
};

} // namespace sorvane
