/*
 * Pins the JSON messages passed between the app and its worker byte for byte, along with how
 * tolerant each decoder is. The two directions fail differently: AppMessages::decode returns no
 * value for input it does not recognise, while WorkerMessage::decode throws a MessageDecodingError
 * whose description names the fault. Tables of JSON text and expected result drive most tests,
 * passing through the small helpers that turn strings into byte spans and back. The rest covers
 * the frame header, nesting depth, encoding and the rounding of progress to a percentage.
 */
#include "ipc/Messages.h"

#include <gtest/gtest.h>
#include <string>

using namespace sorvane::ipc;

namespace {

// The span only borrows the string's memory, so the string must outlive it. A temporary made from
// a literal in the same call lasts until that full expression ends, which is long enough for a
// decode.
std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

WorkerMessage decoded(const std::string& s) {
    return WorkerMessage::decode(bytes(s));
}

} // namespace

TEST(AppMessage, EncodesCompactObjectsWithTheirType) {
    const std::pair<AppMessage, const char*> cases[] = {
        {AppMessage::dictationStart, R"({"type":"dictation.start"})"},
        {AppMessage::dictationStop, R"({"type":"dictation.stop"})"},
        {AppMessage::workerShutdown, R"({"type":"worker.shutdown"})"},
        {AppMessage::modelsPause, R"({"type":"models.pause"})"},
        {AppMessage::modelsResume, R"({"type":"models.resume"})"},
    };
    // The comparison is on exact text, so added whitespace would fail it even though the JSON
    // meant the same.
    for (const auto& [message, json] : cases) {
        EXPECT_EQ(text(AppMessages::encoded(message)), json);
        EXPECT_EQ(AppMessages::decode(AppMessages::encoded(message)), message);
    }
    // The 31 bytes are a 5-byte header and 26 bytes of JSON. The header starts with 0x1A, which is
    // 26, so the length has its low byte first and leaves out the header itself.
    const Bytes frame = AppMessages::frame(AppMessage::workerShutdown);
    ASSERT_EQ(frame.size(), 31u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 5), (Bytes{0x1A, 0, 0, 0, 0}));
    EXPECT_EQ(text(Bytes(frame.begin() + 5, frame.end())), R"({"type":"worker.shutdown"})");
}

TEST(AppMessage, WorkerSideDecodingRejectsAnythingElse) {
    // In turn: wrong letter case, a type that is not a string, an array, truncated JSON, and no
    // type at all.
    for (const char* s : {R"({"type":"Dictation.Start"})", R"({"type":1})", "[]", "{", R"({"kind":"x"})"})
        EXPECT_EQ(AppMessages::decode(bytes(s)), std::nullopt) << s;
    // Unknown members are skipped, even nested ones standing before the type.
    EXPECT_EQ(AppMessages::decode(bytes(R"({"extra":[1,{"a":2}],"type":"models.pause"})")),
              AppMessage::modelsPause);
}

TEST(WorkerMessage, DecodesEachKind) {
    using W = WorkerMessage;
    // Optional fields of the wrong kind are dropped without failing the message. Lists are all or
    // nothing: [3,"x"] gives no breaks, not {3}. Fractional breaks are cut towards zero (2.9 to 2,
    // -2.9 to -2), 1e30 is held at INT64_MAX, and positions are not checked against the text's
    // length. A negative modelBytes becomes 0. An unrecognised type is kept as Unknown, and of two
    // "type" members the last wins.
    const std::pair<const char*, WorkerMessage> cases[] = {
        {R"({"type":"transcript.final","text":"Hi. there","softBreaks":[4]})",
         {W::TranscriptFinal{"Hi. there", {4}}}},
        {R"({"type":"transcript.final","text":"a","softBreaks":[3,"x"]})", {W::TranscriptFinal{"a", {}}}},
        {R"({"type":"transcript.final","text":"a","softBreaks":[2.9,-2.9,1e30]})",
         {W::TranscriptFinal{"a", {2, -2, INT64_MAX}}}},
        {R"({"type":"transcript.final","text":"a","softBreaks":[1,[2]]})", {W::TranscriptFinal{"a", {}}}},
        {R"({"type":"transcript.final","text":"a","softBreaks":"4"})", {W::TranscriptFinal{"a", {}}}},
        {R"({"type":"transcript.final","text":"","softBreaks":[]})", {W::TranscriptFinal{"", {}}}},
        {R"({"type":"models.status","state":"ready","progress":"x"})",
         {W::ModelsStatus{{ModelStatus::State::ready, std::nullopt, std::nullopt}}}},
        {R"({"type":"models.status","state":"downloading","progress":0.25,"message":"m"})",
         {W::ModelsStatus{{ModelStatus::State::downloading, 0.25, "m"}}}},
        {R"({"type":"models.status","state":"paused","progress":1,"message":5})",
         {W::ModelsStatus{{ModelStatus::State::paused, 1.0, std::nullopt}}}},
        {R"({"type":"models.status","state":"ready","modelName":"Whisper base","modelEngine":"whisper",)"
         R"("modelBytes":147951465,"modelLanguages":["en","de"]})",
         {W::ModelsStatus{{ModelStatus::State::ready, std::nullopt, std::nullopt,
                           ModelInfo{"Whisper base", "whisper", 147951465, {"en", "de"}}}}}},
        // The model is named or there is none; ill-typed details are left out.
        {R"({"type":"models.status","state":"ready","modelEngine":"whisper","modelBytes":5})",
         {W::ModelsStatus{{ModelStatus::State::ready}}}},
        {R"({"type":"models.status","state":"ready","modelName":"M","modelBytes":-5,"modelLanguages":["en",1]})",
         {W::ModelsStatus{{ModelStatus::State::ready, std::nullopt, std::nullopt, ModelInfo{"M", "", 0, {}}}}}},
        {R"({"type":"error","code":"E1"})", {W::Error{"E1", ""}}},
        {R"({"type":"error","code":"E7","message":"Disk full"})", {W::Error{"E7", "Disk full"}}},
        {R"({"type":"worker.stopped","text":5})", {W::WorkerStopped{}}},
        {R"({"type":"hello"})", {W::Unknown{"hello"}}},
        {R"({"type":"Worker.Stopped"})", {W::Unknown{"Worker.Stopped"}}},
        {R"({"text":"x","type":"transcript.final","nested":{"text":1,"type":2}})",
         {W::TranscriptFinal{"x", {}}}},
        {R"({"type":"hello","type":"worker.stopped"})", {W::WorkerStopped{}}},
        {"{\"type\":\"transcript.final\",\"text\":\"caf\\u00e9 \xf0\x9f\x98\x80\"}",
         {W::TranscriptFinal{"café 😀", {}}}},
    };
    for (const auto& [json, expected] : cases) {
        // Catching inside the loop ties an unexpected error to its JSON and lets the remaining
        // cases run.
        try {
            EXPECT_EQ(decoded(json), expected) << json;
        } catch (const MessageDecodingError& e) {
            ADD_FAILURE() << json << ": " << e.description();
        }
    }
}

TEST(WorkerMessage, DecodingErrorsComeInTheirOrder) {
    // A required field of the wrong JSON type, null included, counts as missing; invalidField is
    // for a string that names no known state. Malformed JSON, trailing text and invalid UTF-8
    // anywhere give notAnObject, even when a readable type came first.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type":"transcript.final"})", R"(missingField("text"))"},
        {R"({"type":"transcript.final","text":5})", R"(missingField("text"))"},
        {R"({"type":"models.status","state":"done"})", R"(invalidField("state"))"},
        {R"({"type":"models.status"})", R"(missingField("state"))"},
        {R"({"type":"models.status","state":null})", R"(missingField("state"))"},
        {R"({"type":"error","message":"x"})", R"(missingField("code"))"},
        {R"({"kind":"x"})", R"(missingField("type"))"},
        {R"({"type":["error"]})", R"(missingField("type"))"},
        {"[1,2]", "notAnObject"},
        {R"("text")", "notAnObject"},
        {"42", "notAnObject"},
        {"", "notAnObject"},
        {"{\"type\":\"error\",\"code\":\"E1\"", "notAnObject"},
        {"{\"type\":\"error\"} trailing", "notAnObject"},
        {"\xff\xfe", "notAnObject"},
        {"{\"type\":\"a\xff\"}", "notAnObject"},
    };
    for (const auto& [json, error] : cases) {
        try {
            decoded(json);
            ADD_FAILURE() << json << ": decoded";
        } catch (const MessageDecodingError& e) {
            EXPECT_EQ(e.description(), error) << json;
        }
    }
}

// A parser that called itself once per bracket could exhaust the stack at 200000 levels and bring
// down the whole test program.
TEST(WorkerMessage, DeepNestingIsRejectedOrSkippedWithoutRecursion) {
    const std::string deep(200000, '[');
    EXPECT_THROW(decoded(deep), MessageDecodingError);
    // Here the brackets balance and sit in an ignored member, so the message must still decode.
    const std::string member =
        R"({"type":"hello","x":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
    EXPECT_EQ(decoded(member), (WorkerMessage{WorkerMessage::Unknown{"hello"}}));
}

TEST(WorkerMessage, EncodingRoundTrips) {
    using W = WorkerMessage;
    const WorkerMessage messages[] = {
        {W::ModelsStatus{{ModelStatus::State::downloading, 0.5, "half"}}},
        {W::ModelsStatus{{ModelStatus::State::ready, std::nullopt, std::nullopt}}},
        {W::ModelsStatus{{ModelStatus::State::ready, std::nullopt, std::nullopt,
                          ModelInfo{"PocketSphinx en-us", "pocketsphinx", 38797312, {"en"}}}}},
        {W::TranscriptFinal{"Hello. World", {7}}},
        {W::Error{"AUDIO_TOO_LONG", "too long"}},
        {W::WorkerStopped{}},
    };
    for (const auto& m : messages)
        EXPECT_EQ(WorkerMessage::decode(m.encoded()), m) << text(m.encoded());
    // Members are written in alphabetical order, so "type" comes last; decoding does not depend on
    // the order.
    EXPECT_EQ(text(W{W::TranscriptFinal{"a", {2}}}.encoded()),
              R"({"softBreaks":[2],"text":"a","type":"transcript.final"})");
}

TEST(ModelStatus, PercentRoundsHalfAwayFromZero) {
    // 0.125 gives 12.5 and must become 13, where rounding half to even would give 12. Progress
    // above 1 is capped at 100, and no progress counts as 0.
    const std::pair<std::optional<double>, int> cases[] = {
        {std::nullopt, 0}, {0.0, 0},     {0.005, 1}, {0.004, 0},
        {0.125, 13},       {0.995, 100}, {1.0, 100}, {7.0, 100},
    };
    for (const auto& [progress, percent] : cases)
        EXPECT_EQ((ModelStatus{ModelStatus::State::downloading, progress, {}}.percent()), percent)
            << progress.value_or(-1);
}
