/*
 * Writes frames into byte buffers and cuts a received stream back into them. The encoder fills in
 * the header and copies the payload behind it. The decoder keeps unfinished bytes between pushes,
 * so frames may be split or joined by the transport in any way.
 */
#include "ipc/Framing.h"

#include <cstdlib>
#include <cstring>

namespace sorvane::ipc {

std::optional<FrameKind> frameKind(std::uint8_t raw) {
    switch (raw) {
    case 0:
        return FrameKind::json;
    case 1:
        return FrameKind::audio;
    default:
        return std::nullopt;
    }
}

// What out already holds is kept. The payload must not point into out, because the resize can move
// its storage.
void Framing::encodeInto(Bytes& out, FrameKind kind, std::span<const std::uint8_t> payload) {
    if (payload.size() > maxPayloadBytes) std::abort(); // the caller broke the limit it must respect
    const auto n = static_cast<std::uint32_t>(payload.size());
    const std::size_t start = out.size();
    out.resize(start + headerBytes + payload.size());
    std::uint8_t* p = out.data() + start;
    // Lowest byte first: a payload of 300 bytes (0x12C) gives 2C 01 00 00.
    p[0] = static_cast<std::uint8_t>(n);
    p[1] = static_cast<std::uint8_t>(n >> 8);
    p[2] = static_cast<std::uint8_t>(n >> 16);
    p[3] = static_cast<std::uint8_t>(n >> 24);
    p[4] = static_cast<std::uint8_t>(kind);
    if (!payload.empty()) std::memcpy(p + headerBytes, payload.data(), payload.size());
}

Bytes Framing::encode(FrameKind kind, std::span<const std::uint8_t> payload) {
    Bytes out;
    out.reserve(headerBytes + payload.size());
    encodeInto(out, kind, payload);
    return out;
}

FramingError FramingError::unknownKind(std::uint8_t kind) {
    return FramingError(Case::unknownKind, kind, "unknownKind(" + std::to_string(kind) + ")");
}

FramingError FramingError::payloadTooLarge(std::int64_t length) {
    return FramingError(Case::payloadTooLarge, length, "payloadTooLarge(" + std::to_string(length) + ")");
}

std::vector<Frame> FrameDecoder::push(std::span<const std::uint8_t> chunk) {
    // New bytes go behind the leftovers of earlier pushes, so a header cut in two becomes whole
    // again.
    buffer_.insert(buffer_.end(), chunk.begin(), chunk.end());
    std::vector<Frame> frames;
    const std::uint8_t* data = buffer_.data();
    const std::size_t size = buffer_.size();
    std::size_t p = 0;
    // p moves only past complete frames and never exceeds size, so the unsigned subtraction cannot
    // wrap.
    while (size - p >= Framing::headerBytes) {
        const std::uint32_t n = std::uint32_t(data[p]) | std::uint32_t(data[p + 1]) << 8 |
                                std::uint32_t(data[p + 2]) << 16 | std::uint32_t(data[p + 3]) << 24;
        const std::uint8_t k = data[p + 4];
        // The kind is checked before the length, both as soon as the header is in.
        const auto kind = frameKind(k);
        if (!kind) throw FramingError::unknownKind(k);
        if (n > Framing::maxPayloadBytes) throw FramingError::payloadTooLarge(n);
        // p still stands at the header, which is read again on the next push. With 12 bytes
        // buffered and a length of 10, only 7 payload bytes are there, so the frame waits.
        if (size - p - Framing::headerBytes < n) break;
        const std::uint8_t* payload = data + p + Framing::headerBytes;
        // The payload is copied, since the erase below shifts the buffer.
        frames.push_back(Frame{*kind, Bytes(payload, payload + n)});
        p += Framing::headerBytes + n;
    }
    // Drop the consumed prefix once per push, not once per frame.
    if (p > 0) buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(p));
    return frames;
}

} // namespace sorvane::ipc
