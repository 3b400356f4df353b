/*
 * Creates, reads and writes 16-byte identifiers. parse and string place the dashes separately, one
 * by text position and the other by byte index, so the two layouts must be changed together.
 */
#include "core/base/Uuid.h"

#include <random>
#include <sys/random.h>

namespace sorvane::core {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isDashPosition(std::size_t i) {
    return i == 8 || i == 13 || i == 18 || i == 23;
}

} // namespace

Uuid Uuid::random() {
    Uuid id;
    std::size_t filled = 0;
    // getrandom may deliver fewer bytes than asked for, so the loop continues after those already
    // filled.
    while (filled < id.bytes.size()) {
        const ssize_t n = getrandom(id.bytes.data() + filled, id.bytes.size() - filled, 0);
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    if (filled < id.bytes.size()) {
        // getrandom is unavailable only on very old kernels; the C++ device is the fallback.
        std::random_device device;
        for (auto& b : id.bytes)
            b = static_cast<std::uint8_t>(device());
    }
    // Must follow the filling, which would overwrite these bits. A byte 0xFF becomes 0x4F here and
    // 0xBF in the next line.
    id.bytes[6] = static_cast<std::uint8_t>((id.bytes[6] & 0x0F) | 0x40); // version 4
    id.bytes[8] = static_cast<std::uint8_t>((id.bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return id;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid id;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < 36;) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        // Stays in range: each group has an even number of digits, so a pair never straddles a
        // dash and the last one starts at 34.
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        id.bytes[byte++] = static_cast<std::uint8_t>(high * 16 + low);
        i += 2;
    }
    return id;
}

std::string Uuid::string() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Two digits a byte put these dashes at text positions 8, 13, 18 and 23, as isDashPosition
        // expects.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

} // namespace sorvane::core
