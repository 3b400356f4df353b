#pragma once
// A 128-bit identifier in the canonical 8-4-4-4-12 hexadecimal form: written in upper case, read in
// either case. New identifiers are random (version 4).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::core {

struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    // A new random identifier.
    static Uuid random();
    // The identifier of a canonical text ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F", any case), or none.
    static std::optional<Uuid> parse(std::string_view text);
    // The canonical text in upper case.
    std::string string() const;

    auto operator<=>(const Uuid&) const = default;
};

} // namespace sorvane::core

template <>
struct std::hash<sorvane::core::Uuid> {
    std::size_t operator()(const sorvane::core::Uuid& id) const noexcept {
        std::size_t h = 0;
        for (auto b : id.bytes)
            h = h * 131 + b;
        return h;
    }
};
