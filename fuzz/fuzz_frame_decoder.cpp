// Feeds arbitrary bytes to FrameDecoder::push in arbitrary chunk sizes. The decoder must never crash
// or hang, must keep less than one frame buffered after every successful push, and the frames it
// returns must re-encode to exactly the bytes it consumed.
#include "ipc/Framing.h"

#include <cstdlib>
#include <cstring>

using namespace sorvane::ipc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the chunk size, so the same stream is cut in many ways.
    const std::size_t chunk = std::size_t(data[0]) + 1;
    data += 1;
    size -= 1;
    FrameDecoder decoder;
    Bytes reencoded;
    std::size_t fed = 0;
    for (std::size_t at = 0; at < size; at += chunk) {
        const std::size_t n = std::min(chunk, size - at);
        try {
            for (const Frame& f : decoder.push(std::span(data + at, n))) {
                if (f.payload.size() > Framing::maxPayloadBytes) std::abort();
                Framing::encodeInto(reencoded, f.kind, f.payload);
            }
        } catch (const FramingError&) {
            return 0; // the owner closes the connection; the decoder is not fed again
        }
        fed += n;
        if (reencoded.size() + decoder.bufferedBytes() != fed) std::abort();
        if (decoder.bufferedBytes() >= Framing::headerBytes + Framing::maxPayloadBytes) std::abort();
        if (!reencoded.empty() && std::memcmp(reencoded.data(), data, reencoded.size()) != 0) std::abort();
    }
    return 0;
}
