#pragma once
// Frames on the byte stream between the application and the speech worker: a 5-byte header (payload
// length, 4 bytes little-endian, then the kind byte) followed by the payload.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sorvane::ipc {

using Bytes = std::vector<std::uint8_t>;

enum class FrameKind : std::uint8_t { json = 0, audio = 1 };

// The kind for a raw byte, or none for anything but 0 and 1.
std::optional<FrameKind> frameKind(std::uint8_t raw);

struct Frame {
    FrameKind kind;
    Bytes payload;
    bool operator==(const Frame&) const = default;
};

namespace Framing {
inline constexpr std::size_t headerBytes = 5;
inline constexpr std::size_t maxPayloadBytes = 0x2000000; // 32 MiB, inclusive

// The frame for a payload of at most maxPayloadBytes (a larger one is a programming error and aborts).
Bytes encode(FrameKind kind, std::span<const std::uint8_t> payload);
// Appends the frame to out instead of returning a new buffer.
void encodeInto(Bytes& out, FrameKind kind, std::span<const std::uint8_t> payload);
} // namespace Framing

class FramingError : public std::exception {
public:
    enum class Case { unknownKind, payloadTooLarge };
    static FramingError unknownKind(std::uint8_t kind);
    static FramingError payloadTooLarge(std::int64_t length);

    Case which() const { return case_; }
    std::int64_t value() const { return value_; }
    // "unknownKind(7)", "payloadTooLarge(40000000)".
    const std::string& description() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }
    bool operator==(const FramingError& other) const {
        return case_ == other.case_ && value_ == other.value_;
    }

private:
    FramingError(Case c, std::int64_t v, std::string text) : case_(c), value_(v), text_(std::move(text)) {}
    Case case_;
    std::int64_t value_;
    std::string text_;
};

// Cuts an arbitrarily chunked byte stream back into frames. After a throw the decoder must not be
// fed again; its owner closes the connection.
class FrameDecoder {
public:
    // Every frame completed by this chunk, in stream order; throws FramingError on a bad header, in
    // which case nothing is returned and nothing consumed.
    std::vector<Frame> push(std::span<const std::uint8_t> chunk);
    std::size_t bufferedBytes() const { return buffer_.size(); }

private:
    Bytes buffer_;
};

} // namespace sorvane::ipc
