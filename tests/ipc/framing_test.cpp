/*
 * Pins down the byte layout of a frame, a four-byte little-endian length, one kind byte and then
 * the payload, and the way a decoder recovers frames from a stream cut at arbitrary points.
 * Encoded frames are pushed in chunks into a FrameDecoder, which returns the frames completed by
 * that push and keeps the unfinished tail for the next. The tests compare bufferedBytes() as well
 * as the frames, so bytes lost or left over show up even when the frames look right. That tail is
 * state carried between pushes, so separate streams get separate decoders.
 */
#include "ipc/Framing.h"

#include <gtest/gtest.h>
#include <numeric>

using namespace sorvane::ipc;

namespace {

// Built by hand rather than through Framing::encode, so that lengths and kinds the encoder would
// not produce can be tested too. Each cast keeps the low eight bits: 70000 is 0x11170 and gives 70
// 11 01 00 in hex.
Bytes header(std::uint32_t length, std::uint8_t kind) {
    return {std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(length >> 16),
            std::uint8_t(length >> 24), kind};
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(Framing, EncodesLengthFirstThenKindThenPayload) {
    EXPECT_EQ(Framing::encode(FrameKind::json, {}), (Bytes{0, 0, 0, 0, 0}));
    const Bytes ab{0xAA, 0xBB};
    EXPECT_EQ(Framing::encode(FrameKind::audio, ab), (Bytes{2, 0, 0, 0, 1, 0xAA, 0xBB}));

    // Needs three length bytes, so a length cut to 16 bits or written in the wrong order fails
    // here; the small frames above fill only the first byte.
    Bytes big(70000, 7);
    const Bytes frame = Framing::encode(FrameKind::audio, big);
    ASSERT_EQ(frame.size(), big.size() + 5);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 5), header(70000, 1));
}

TEST(Framing, KindFromRawByte) {
    EXPECT_EQ(frameKind(0), FrameKind::json);
    EXPECT_EQ(frameKind(1), FrameKind::audio);
    EXPECT_EQ(frameKind(2), std::nullopt);
    EXPECT_EQ(frameKind(255), std::nullopt);
}

TEST(FrameDecoder, FrameFedOneByteAtATimeArrivesWithItsLastByte) {
    const Bytes payload{1, 2, 3};
    const Bytes stream = Framing::encode(FrameKind::audio, payload);
    FrameDecoder decoder;
    // Stops one byte short of the end. The header is complete after five of the eight bytes, yet
    // nothing may come out until the payload is too.
    for (std::size_t i = 0; i + 1 < stream.size(); ++i) {
        EXPECT_TRUE(decoder.push(std::span(&stream[i], 1)).empty()) << "byte " << i;
        EXPECT_EQ(decoder.bufferedBytes(), i + 1);
    }
    const auto frames = decoder.push(std::span(&stream.back(), 1));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], (Frame{FrameKind::audio, payload}));
    EXPECT_EQ(decoder.bufferedBytes(), 0u);
}

TEST(FrameDecoder, ReturnsCompleteFramesInOrderAndKeepsTheTail) {
    const Bytes first = Framing::encode(FrameKind::json, Bytes{'{', '}'});
    const Bytes empty = Framing::encode(FrameKind::audio, {});
    const Bytes third = Framing::encode(FrameKind::audio, Bytes{9, 9, 9, 9});
    FrameDecoder decoder;
    // 7 + 5 + 3 = 15 bytes: two whole frames, one of them only a header, then a piece of the third
    // too short to reveal its length.
    const Bytes chunk = concat({first, empty, Bytes(third.begin(), third.begin() + 3)});
    const auto frames = decoder.push(chunk);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (Frame{FrameKind::json, Bytes{'{', '}'}}));
    EXPECT_EQ(frames[1], (Frame{FrameKind::audio, {}}));
    EXPECT_EQ(decoder.bufferedBytes(), 3u);

    const auto rest = decoder.push(Bytes(third.begin() + 3, third.end()));
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].payload, (Bytes{9, 9, 9, 9}));
    EXPECT_EQ(decoder.bufferedBytes(), 0u);
    EXPECT_TRUE(decoder.push({}).empty());
}

// An empty frame still takes five bytes, so the decoder has to advance by the header alone: 5000
// bytes give 1000 frames.
TEST(FrameDecoder, ManyZeroLengthFramesDoNotStall) {
    Bytes stream;
    for (int i = 0; i < 1000; ++i)
        Framing::encodeInto(stream, FrameKind::json, {});
    FrameDecoder decoder;
    EXPECT_EQ(decoder.push(stream).size(), 1000u);
    EXPECT_EQ(decoder.bufferedBytes(), 0u);
}

// No bad header here is followed by a payload, so the error must come from the header itself. In
// the last row the good frame ahead of the bad one is not handed out either: all 6 + 5 = 11 bytes
// stay buffered.
TEST(FrameDecoder, BadHeadersThrowAsSoonAsTheHeaderIsIn) {
    struct Case {
        const char* name;
        Bytes chunk;
        FramingError error;
    } cases[] = {
        {"kind 2", header(10, 2), FramingError::unknownKind(2)},
        {"kind checked before length", header(0xFFFFFFFF, 2), FramingError::unknownKind(2)},
        {"kind 255", header(0, 255), FramingError::unknownKind(255)},
        {"one byte over the limit", header(33554433, 0), FramingError::payloadTooLarge(33554433)},
        {"largest length", header(0xFFFFFFFF, 1), FramingError::payloadTooLarge(4294967295)},
        {"valid frame then bad kind", concat({Framing::encode(FrameKind::json, Bytes{'x'}), header(1, 7)}),
         FramingError::unknownKind(7)},
    };
    for (const auto& c : cases) {
        // A fresh decoder for each case, because bytes left behind by a throw would be counted in
        // the next one.
        FrameDecoder decoder;
        try {
            decoder.push(c.chunk);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const FramingError& e) {
            EXPECT_EQ(e, c.error) << c.name << ": " << e.description();
            // Nothing is consumed when push throws.
            EXPECT_EQ(decoder.bufferedBytes(), c.chunk.size()) << c.name;
        }
    }
}

TEST(FrameDecoder, ErrorTextsReadAsCaseWithValue) {
    EXPECT_EQ(FramingError::unknownKind(7).description(), "unknownKind(7)");
    EXPECT_EQ(FramingError::payloadTooLarge(40000000).description(), "payloadTooLarge(40000000)");
}

// The limit is inclusive: 33554432 is 32 × 1024 × 1024, and one byte more is refused in the table
// above.
TEST(FrameDecoder, MaximumLengthIsAcceptedAndAwaitsItsPayload) {
    FrameDecoder decoder;
    EXPECT_TRUE(decoder.push(header(33554432, 1)).empty());
    Bytes payload(33554432);
    std::iota(payload.begin(), payload.end(), 0);
    const auto frames = decoder.push(payload);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, payload);
}

TEST(FrameDecoder, RoundTripsAStreamCutAtEveryChunkSize) {
    Bytes stream;
    std::vector<Frame> sent;
    for (std::uint8_t i = 0; i < 20; ++i) {
        Frame f{i % 3 ? FrameKind::audio : FrameKind::json, Bytes(i * 7u, i)};
        // Encode before the move below, which gives the payload away.
        Framing::encodeInto(stream, f.kind, f.payload);
        sent.push_back(std::move(f));
    }
    // Frames here take 5 to 138 bytes, 1430 in total. Small chunks split headers and payloads, 5
    // and 6 lie around the header size, and 4096 delivers the whole stream in one push.
    for (std::size_t chunk : {1u, 2u, 5u, 6u, 13u, 64u, 4096u}) {
        FrameDecoder decoder;
        std::vector<Frame> got;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const auto n = std::min(chunk, stream.size() - at);
            for (auto& f : decoder.push(std::span(stream.data() + at, n)))
                got.push_back(std::move(f));
        }
        EXPECT_EQ(got, sent) << "chunk " << chunk;
        EXPECT_EQ(decoder.bufferedBytes(), 0u);
    }
}
