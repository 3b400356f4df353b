// The check a Whisper model file passes before whisper.cpp is given it: the generated tiny model (real
// architecture, random weights) passes with its facts; damaged copies of it are refused with their reason.
#include "worker/FrameLevels.h"
#include "worker/WhisperModelFile.h"
#include "worker/WhisperRecognizer.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iterator>
#include <sched.h>

using namespace sorvane::worker;
using ::testing::HasSubstr;

namespace {

// Reads the model once, on first use, and shares it by const reference, so a test that damages it
// has to copy it first. A file that can't be opened gives an empty string, not an error.
const std::string& tinyModel() {
    static const std::string bytes = [] {
        std::ifstream in(SORVANE_WHISPER_TINY_EN, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// Overwrites four bytes in place and never grows the string, so at + 4 must not pass its end.
// memcpy is used because the offsets after the vocabulary need not be aligned for an int.
void putInt(std::string& bytes, std::size_t at, std::int32_t value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Offset of the first tensor header: magic, 11 header values, the filters, the vocabulary.
std::size_t firstTensor(const std::string& bytes) {
    // With 80 by 201 filters the sums are 4 + 44 = 48 for the filter dimensions, 48 + 8 + 64320 =
    // 64376 for the token count and 64380 for the first token's length.
    std::size_t at = 4 + 11 * 4;
    std::int32_t mels = 0, bins = 0, tokens = 0;
    std::memcpy(&mels, bytes.data() + at, 4);
    std::memcpy(&bins, bytes.data() + at + 4, 4);
    at += 8 + std::size_t(mels) * std::size_t(bins) * 4;
    std::memcpy(&tokens, bytes.data() + at, 4);
    at += 4;
    // Tokens differ in length, so the end of the vocabulary is found only by stepping over each
    // one. The lengths are taken as they stand, which is why this is called on the undamaged
    // model.
    for (std::int32_t i = 0; i < tokens; ++i) {
        std::int32_t length = 0;
        std::memcpy(&length, bytes.data() + at, 4);
        at += 4 + std::size_t(length);
    }
    return at;
}

} // namespace

TEST(WhisperModelFile, TheGeneratedTinyModelPassesWithItsFacts) {
    // 70 MiB is far above the empty string a missing file yields, so that case stops here with a
    // clear message.
    ASSERT_GT(tinyModel().size(), 70u << 20) << "the generated model is missing";
    const auto inspected = inspectWhisperModelBytes(tinyModel());
    // The streamed part is evaluated only when the assertion fails. On success the variant holds
    // no string and std::get would throw.
    ASSERT_TRUE(std::holds_alternative<WhisperModelInfo>(inspected)) << std::get<std::string>(inspected);
    const auto& info = std::get<WhisperModelInfo>(inspected);
    EXPECT_EQ(info.size, "tiny");
    EXPECT_TRUE(info.englishOnly);
    EXPECT_EQ(info.displayName(), "Whisper tiny.en");
    EXPECT_EQ(info.fileBytes, tinyModel().size());
    EXPECT_EQ(formatOf(std::string_view(tinyModel()).substr(0, 4)), ModelFormat::ggmlWhisper);
    // The same from the file itself.
    const auto fromFile = inspectWhisperModel(std::filesystem::path(SORVANE_WHISPER_TINY_EN));
    ASSERT_TRUE(std::holds_alternative<WhisperModelInfo>(fromFile));
    EXPECT_EQ(std::get<WhisperModelInfo>(fromFile).fileBytes, tinyModel().size());
}

TEST(WhisperModelFile, DamagedFilesAreRefusedWithTheirReason) {
    // Computed once from the intact bytes and captured by value, so the damage done in one case
    // can't shift the offset used by another.
    const std::size_t tensor = firstTensor(tinyModel());
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* reason;
    };
    // Header value n lies at byte 4 + n * 4, so the width (2) is at 12 and the encoder layers (4)
    // at 20. In a tensor header the number of dimensions comes first, the type at + 8 and the
    // first extent at + 12. A case that changes one number leaves the rest intact, so the reason
    // must come from the check of that number.
    const std::vector<Case> cases = {
        {"not a model", [](std::string& b) { b = "hello, this is text"; }, "not a Whisper model"},
        {"GGUF magic", [](std::string& b) { b.replace(0, 4, "GGUF"); }, "not a Whisper model"},
        {"cut in the middle", [](std::string& b) { b.resize(b.size() / 2); }, "ends early"},
        {"cut in the vocabulary", [](std::string& b) { b.resize(200000); }, "ends early"},
        {"last tensor missing", [tensor](std::string& b) { b.resize(tensor); }, "ends early"},
        {"an unknown width", [](std::string& b) { putInt(b, 4 + 2 * 4, 400); }, "architecture"},
        {"three encoder layers", [](std::string& b) { putInt(b, 4 + 4 * 4, 3); }, "architecture"},
        {"a vocabulary past the header",
         [](std::string& b) { putInt(b, 4 + 11 * 4 + 8 + 80 * 201 * 4, 60000); }, "vocabulary"},
        {"a token longer than any",
         [](std::string& b) { putInt(b, 4 + 11 * 4 + 8 + 80 * 201 * 4 + 4, 1 << 30); }, "vocabulary"},
        {"a tensor with five dimensions", [tensor](std::string& b) { putInt(b, tensor, 5); },
         "tensor header"},
        {"a tensor of an unknown type", [tensor](std::string& b) { putInt(b, tensor + 8, 77); }, "type"},
        {"a tensor larger than the file", [tensor](std::string& b) { putInt(b, tensor + 12, 1 << 23); },
         "ends early"},
        {"mel filters of another size", [](std::string& b) { putInt(b, 4 + 11 * 4 + 4, 200); },
         "mel filters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = tinyModel();
        c.damage(bytes);
        const auto inspected = inspectWhisperModelBytes(bytes);
        ASSERT_TRUE(std::holds_alternative<std::string>(inspected));
        EXPECT_THAT(std::get<std::string>(inspected), HasSubstr(c.reason));
    }
}

TEST(WhisperRecognizer, ThreadsFollowTheIdleCoresUpToFour) {
    struct Case {
        int cores;
        double load;
        int threads;
    };
    // The expected counts fit cores minus load, rounded to the nearest and held between 1 and 4:
    // 15 - 12.6 = 2.4 gives 2, 2 - 0.1 = 1.9 gives 2, 14.5 is capped at 4, and an overloaded
    // machine or zero cores still gives 1.
    for (const auto& c : std::vector<Case>{{2, 0.1, 2},
                                           {2, 1.2, 1},
                                           {2, 6.0, 1},
                                           {15, 0.5, 4},
                                           {15, 12.6, 2},
                                           {15, 32.0, 1},
                                           {1, 0.0, 1},
                                           {0, 0.0, 1}})
        EXPECT_EQ(WhisperRecognizer::threadsFor(c.cores, c.load), c.threads)
            << c.cores << " cores, load " << c.load;
}

// The cores counted are those the process may run on (as under taskset or a container's limits), not
// the machine's: more threads than that spin against each other.
TEST(WhisperRecognizer, CountsOnlyTheCoresTheProcessMayRunOn) {
    cpu_set_t before;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    const int allowed = CPU_COUNT(&before);
    int first = 0;
    // A running thread has at least one allowed core, so the search ends.
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    // EXPECT, not ASSERT: a failure must not leave the test before the old mask is restored, or
    // later tests in this process would stay pinned to one core.
    EXPECT_EQ(WhisperRecognizer::usableCores(), 1);
    ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_LE(WhisperRecognizer::usableCores(), allowed);
    EXPECT_GE(WhisperRecognizer::usableCores(), 1);
}

TEST(WhisperRecognizer, TheAudioDecidesTheEncoderContextTheCapAndTheCut) {
    EXPECT_EQ(WhisperRecognizer::audioContextFor(16000), 66);        // 1 s: 50 positions and the margin
    EXPECT_EQ(WhisperRecognizer::audioContextFor(10 * 16000), 516);  // 10 s
    EXPECT_EQ(WhisperRecognizer::audioContextFor(40 * 16000), 1500); // never past 30 s
    // 10 s at 3 tokens a second make 30, and the result is 8 more. A rate of 0 gives 0, the value
    // the worker tests use for no cap.
    EXPECT_EQ(WhisperRecognizer::tokenCapFor(10 * 16000, 3), 38);
    EXPECT_EQ(WhisperRecognizer::tokenCapFor(10 * 16000, 0), 0);
    // An English-only model overrides the chosen language; with a multilingual one an unknown code
    // falls back to detection.
    EXPECT_EQ(WhisperRecognizer::languageFor("de", true), "en");
    EXPECT_EQ(WhisperRecognizer::languageFor("de", false), "de");
    EXPECT_EQ(WhisperRecognizer::languageFor("xx", false), "auto");
    // A full window is cut at its quietest 10 ms in the last five seconds.
    std::vector<float> audio(WhisperRecognizer::windowSamples, 0.3f);
    // Both silent stretches are equally quiet, so only their position can decide between them. The
    // cut is expected at the start of the later one, 2 s before the end.
    const std::size_t quiet = WhisperRecognizer::windowSamples - 2 * 16000;
    std::fill(audio.begin() + std::ptrdiff_t(quiet), audio.begin() + std::ptrdiff_t(quiet + 160), 0.0f);
    std::fill(audio.begin() + 1000, audio.begin() + 1160, 0.0f); // too early to count
    EXPECT_EQ(WhisperRecognizer::cutPoint(audio), quiet);
}

TEST(FrameLevels, MeasuredAsTheAudioArrivesTheyEqualTheWholeBuffersAfterEveryCut) {
    // Audio arriving in uneven pieces, the buffer losing its start at frame-aligned and unaligned cuts:
    // the levels kept are always those of the buffer measured at once.
    std::vector<float> buffer;
    FrameLevels kept;
    // 160 and 480 are whole numbers of 160-sample frames, 803 is not, so after that cut every
    // later frame covers different samples. A cut has to fit the buffer at that point: the first
    // three pieces make 427 samples, of which 160 go.
    const std::size_t pieces[] = {100, 320, 7, 480, 1600, 33, 320, 2000};
    const std::size_t cuts[] = {0, 0, 160, 0, 803, 0, 480, 0};
    float phase = 0;
    for (std::size_t i = 0; i < std::size(pieces); ++i) {
        for (std::size_t n = 0; n < pieces[i]; ++n, phase += 0.01f)
            buffer.push_back(0.5f * std::sin(phase * float(i + 1)));
        kept.update(buffer);
        if (cuts[i]) {
            buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(cuts[i]));
            // drop() has to be told exactly what was erased, since update() sees only the
            // shortened buffer.
            kept.drop(cuts[i]);
            kept.update(buffer);
        }
        // A new object has no history, so its levels are the reference. They are compared exactly,
        // not within a tolerance.
        FrameLevels whole;
        whole.update(buffer);
        ASSERT_EQ(std::vector<float>(kept.levels().begin(), kept.levels().end()),
                  std::vector<float>(whole.levels().begin(), whole.levels().end()))
            << "after piece " << i;
    }
}

TEST(WhisperRecognizer, AWindowEndsEarlyAtAPauseOnceItHoldsEnoughAudio) {
    constexpr std::size_t second = 16000;
    struct Case {
        const char* what;
        double seconds;
        std::vector<std::pair<double, double>> pauses; // start and length in seconds
        std::optional<std::size_t> cut;
    };
    // The cut falls half of pauseFrames after the pause begins, so some quiet stays on both sides
    // of it.
    const std::size_t into = WhisperRecognizer::pauseFrames / 2 * 160; // where in a pause the cut falls
    // A pause at 5 s counts in 8.5 s of audio but not in 7.9 s. Among earlier pauses the last one
    // wins (6 s over 4 s), while in 12 s of audio the first late one does (9 s over 11 s).
    const std::vector<Case> cases = {
        {"too little audio yet", 7.9, {{5, 0.5}}, std::nullopt},
        {"a pause before the window is full", 8.5, {{5, 0.5}}, 5 * second + into},
        {"the last of two pauses", 8.5, {{4, 0.5}, {6, 0.4}}, 6 * second + into},
        {"a pause that would leave too short a window", 8.5, {{2, 0.5}}, std::nullopt},
        {"the first pause after a full window", 12, {{9, 0.5}, {11, 0.5}}, 9 * second + into},
        {"a breath is not a pause", 10, {{9, 0.2}}, std::nullopt},
        {"a pause still going on", 8.5, {{8.1, 0.4}}, std::size_t(8.1 * second) + into},
    };
    for (const auto& c : cases) {
        // 0.3 against 0.001 is a difference of about 50 dB. In the last case the quiet runs from
        // 8.1 s for 0.4 s, right up to the end of the 8.5 s buffer, so no speech follows it.
        std::vector<float> audio(std::size_t(c.seconds * second), 0.3f);
        for (const auto& [start, length] : c.pauses)
            std::fill_n(audio.begin() + std::ptrdiff_t(start * second), std::size_t(length * second), 0.001f);
        EXPECT_EQ(WhisperRecognizer::pauseCut(audio), c.cut) << c.what;
    }
}
