// The real worker with the Whisper engine, on models with the real tiny architecture and random weights:
// its transcripts equal whisper.cpp's own program's for the same model, audio and options; it reports the
// model it loaded; models it cannot load, damaged downloads and checksum mismatches are errors that say
// why; a download cut half-way continues where it stopped.
#include "support/LoopbackHttpServer.h"
#include "worker/ModelProvider.h"
#include "worker/WhisperRecognizer.h"
#include "worker/WorkerRun.h"

#include <QProcess>
#include <cstring>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

using namespace sorvane;
using namespace sorvane::testing;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

const fs::path tinyEnglish = SORVANE_WHISPER_TINY_EN;
const fs::path tinyMultilingual = SORVANE_WHISPER_TINY;

std::string fileUrl(const fs::path& file) {
    return "file://" + file.string();
}

// A copy of the model with `edit` applied to its bytes, under the name given.
fs::path editedModel(const std::string& name, const std::function<void(std::string&)>& edit) {
    std::ifstream in(tinyEnglish, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    edit(bytes);
    const fs::path out = scratch() / name;
    // The unnamed stream closes at the end of the statement, so the copy is complete on disk
    // before its path is returned.
    std::ofstream(out, std::ios::binary) << bytes;
    return out;
}

// The PCM as a 16 kHz mono 16-bit WAV file for whisper.cpp's program.
fs::path wavFile(const ipc::Bytes& pcm, const std::string& name) {
    const fs::path out = scratch() / name;
    std::ofstream f(out, std::ios::binary);
    // The integers are written in the host's byte order, which must be little-endian, as WAV
    // requires.
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header minus 8 is 36, plus the
    // samples.
    u32(36 + std::uint32_t(pcm.size()));
    f.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is uncompressed PCM, followed by one channel. The later fields must agree with it:
    // 16000 samples of 2 bytes are 32000 bytes a second, in blocks of 2 bytes and 16 bits a
    // sample.
    u16(1);
    u16(1);
    u32(16000);
    u32(32000);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(std::uint32_t(pcm.size()));
    f.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size()));
    return out;
}

// What whisper.cpp's own program writes for the file with the options the worker decodes with.
std::string referenceTranscript(const fs::path& model, const ipc::Bytes& pcm, const std::string& language) {
    const fs::path wav = wavFile(pcm, "reference.wav");
    // Samples are 16 bits wide, so two bytes make one. The count feeds the same audioContextFor()
    // the worker class provides, because another encoder context could change the transcript.
    const std::size_t samples = pcm.size() / 2;
    // The thread count does not change what whisper.cpp computes, only how fast (more threads than
    // processors spin against each other).
    const QString threads = QString::number(std::min(4, worker::WhisperRecognizer::usableCores()));
    QProcess cli;
    // -nt leaves out timestamps, -nf turns off the temperature fallback and -bs 1 keeps a single
    // beam. -of takes a name without extension and -otxt adds .txt to it, which gives the
    // reference.txt read below.
    cli.start(SORVANE_WHISPER_CLI,
              {"-m", QString::fromStdString(model.string()), "-f", QString::fromStdString(wav.string()),
               "-nt", "-nf", "-bs", "1", "-t", threads, "-l", QString::fromStdString(language), "-ac",
               QString::number(worker::WhisperRecognizer::audioContextFor(samples)), "-np", "-otxt", "-of",
               QString::fromStdString((scratch() / "reference").string())});
    // Covers a program that didn't start, ran past two minutes or failed. Returning here also
    // keeps a reference.txt from an earlier case from passing as this one's answer, and the marker
    // shows up in the failed comparison.
    if (!cli.waitForFinished(120000) || cli.exitCode() != 0) return "<whisper-cli failed>";
    std::ifstream txt(scratch() / "reference.txt");
    std::string line, text;
    // The program writes one line per segment. Each is trimmed of spaces, blank ones are skipped
    // and the rest joined by one space, so " one" and " two " become "one two".
    while (std::getline(txt, line)) {
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        if (!text.empty()) text += ' ';
        text += line.substr(first, line.find_last_not_of(' ') - first + 1);
    }
    return text;
}

// SORVANE_WHISPER_TOKENS_PER_SECOND for the workers started while it lives.
struct TokenCap {
    // Must be created before the WorkerRun it is meant for, since a process gets its environment
    // when it starts. The last argument replaces a value already set.
    explicit TokenCap(const char* value) { ::setenv("SORVANE_WHISPER_TOKENS_PER_SECOND", value, 1); }
    // Removes the variable instead of restoring an earlier value, so two of these must not
    // overlap.
    ~TokenCap() { ::unsetenv("SORVANE_WHISPER_TOKENS_PER_SECOND"); }
};

// Deletes what an earlier case or run left under this name and returns the path without creating
// it. Call it only when no worker is using that home; a restart that should find its old files
// must reuse the returned path.
fs::path freshHome(const std::string& name) {
    const fs::path home = scratch() / name;
    fs::remove_all(home);
    return home;
}

// Serves both as failure text and as the message under test, so a missing status or message
// becomes a readable marker instead of an access to an empty list or optional.
std::string errorOf(const WorkerRun& worker) {
    const auto s = worker.statuses();
    return s.empty() ? "<no status>" : s.back().message.value_or("<no message>");
}

} // namespace

TEST(WhisperWorker, LoadsTheModelFileAndReportsWhatItLoaded) {
    EnvGuard noUrl;
    const fs::path home = freshHome("whisper-load");
    WorkerRun worker(home, {fileUrl(tinyEnglish)});
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready)) << errorOf(worker);
    const auto model = worker.statuses().back().model;
    ASSERT_TRUE(model);
    EXPECT_EQ(model->name, "Whisper tiny.en");
    EXPECT_EQ(model->engine, "whisper");
    EXPECT_EQ(model->languages, std::vector<std::string>{"en"});
    const fs::path stored =
        home / ".qvac" / "models" / "whisper-tiny.en-random" / "whisper-tiny.en-random.bin";
    ASSERT_TRUE(fs::exists(stored));
    // Compared with the stored copy, not the source, so the reported size is that of the file in
    // the worker's own home.
    EXPECT_EQ(model->bytes, std::int64_t(fs::file_size(stored)));

    // The pocketsphinx model says what it is too.
    WorkerRun sphinx(sharedHome());
    ASSERT_TRUE(sphinx.waitForState(ModelStatus::State::ready));
    const auto sphinxModel = sphinx.statuses().back().model;
    ASSERT_TRUE(sphinxModel);
    EXPECT_EQ(sphinxModel->name, "PocketSphinx en-us");
    EXPECT_EQ(sphinxModel->engine, "pocketsphinx");
    EXPECT_GT(sphinxModel->bytes, 1 << 20);
}

TEST(WhisperWorker, TranscriptsEqualWhisperCppsOwnProgram) {
    EnvGuard noUrl;
    TokenCap uncapped("0"); // whisper.cpp's program has no cap
    const ipc::Bytes shortSpeech = speech("please send the report before noon");
    const ipc::Bytes longer =
        concat({silence(0.4), speech("the quick brown fox jumps over the lazy dog"), silence(0.8),
                speech("we need five apples and two pears"), silence(0.3)});
    // Without this, a speech helper that produced nothing would turn the short cases into
    // comparisons of silence.
    ASSERT_FALSE(shortSpeech.empty());
    // language is what the worker is asked for, reference what whisper.cpp's program gets. They
    // differ for the English-only model, where the worker turns auto into en by itself.
    struct Case {
        const char* what;
        fs::path model;
        std::string language;
        ipc::Bytes pcm;
        std::string reference;
    };
    std::vector<Case> cases = {
        {"English-only, a short dictation", tinyEnglish, "auto", shortSpeech, "en"},
        {"English-only, a longer one", tinyEnglish, "auto", longer, "en"},
        {"multilingual, the language detected", tinyMultilingual, "auto", longer, "auto"},
        {"multilingual, the language chosen", tinyMultilingual, "de", shortSpeech, "de"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = freshHome("whisper-fidelity");
        WorkerRun worker(home, {fileUrl(c.model), std::nullopt, std::nullopt, c.language});
        ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready)) << errorOf(worker);
        worker.dictate(c.pcm);
        // The reply must have arrived before transcript(0) is read below.
        ASSERT_TRUE(worker.waitUntil([&] { return worker.replies().size() == 1; }));
        const std::string expected = referenceTranscript(c.model, c.pcm, c.reference);
        // Two empty strings would be equal too and prove nothing about the decoding.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(worker.transcript(0), expected);
    }
}

TEST(WhisperWorker, DictationsFollowTheConversationRules) {
    EnvGuard noUrl;
    const fs::path home = freshHome("whisper-rules");
    WorkerRun worker(home, {fileUrl(tinyEnglish)});
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready)) << errorOf(worker);
    // A dictation, a cancelled one (its stop still owes a reply), one without audio and a very short one:
    // one reply each, in order; capped, the noise of random weights stays short.
    worker.dictate(speech("hello there"));
    worker.send(ipc::AppMessage::dictationStart);
    worker.sendAudio(silence(0.5));
    worker.send(ipc::AppMessage::dictationStop);
    // A dictation without audio is still owed a reply, otherwise the count below would stop at
    // three.
    worker.dictate({});
    worker.dictate(silence(0.2));
    ASSERT_TRUE(worker.waitUntil([&] { return worker.replies().size() == 4; }));
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NE(worker.transcript(i), "<error>") << i;
    // Replies carry no name here and are matched by position: 0 is the spoken one, 2 the one
    // without audio, which must be empty and not an error.
    EXPECT_EQ(worker.transcript(2), "");
    // No TokenCap is set in this test, unlike in the comparison with whisper.cpp's program, so the
    // length is held down by the worker's usual limit.
    EXPECT_LE(worker.transcript(0).size(), 400u);
}

TEST(WhisperWorker, ModelsItCannotLoadAreErrorsThatSayWhy) {
    EnvGuard noUrl;
    struct Case {
        const char* what;
        fs::path model;
        std::string reason;
    };
    // The damaged copies are written while this list is built, before the first worker starts.
    // Each goes through the whole path of fetching and checking, not just the inspection of bytes
    // in memory.
    const std::vector<Case> cases = {
        {"a truncated file", editedModel("truncated.bin", [](std::string& b) { b.resize(b.size() - 4096); }),
         "ends early"},
        {"another architecture",
         editedModel("wide.bin",
                     [](std::string& b) {
                         const std::int32_t width = 640;
                         // Byte 12 holds the third header value, after the 4-byte magic and two
                         // integers: the same width field the model file tests change.
                         std::memcpy(b.data() + 12, &width, 4);
                     }),
         "architecture"},
        {"a GGUF file", editedModel("model.gguf", [](std::string& b) { b.replace(0, 4, "GGUF"); }), "GGUF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = freshHome("whisper-refused");
        WorkerRun worker(home, {fileUrl(c.model)});
        ASSERT_TRUE(worker.waitUntil([&] { return worker.lastStateIs(ModelStatus::State::error); }));
        EXPECT_THAT(errorOf(worker), HasSubstr(c.reason));
        // A refused model is reported as a status; it must not show up as a failure of the worker
        // itself.
        EXPECT_TRUE(worker.failures.empty()) << "the worker carries on";
        // Nothing damaged is kept as a model.
        for (const auto& entry : fs::directory_iterator(home / ".qvac" / "models"))
            EXPECT_FALSE(worker::ModelProvider::holdsModel(entry.path())) << entry.path();
    }
}

TEST(WhisperWorker, ADownloadIsCheckedAgainstThePublishedSizeAndChecksum) {
    EnvGuard noUrl;
    LoopbackHttpServer server;
    const std::string url = server.serveFile(tinyEnglish, {.pause = std::chrono::milliseconds(0)});
    const auto bytes = std::uint64_t(fs::file_size(tinyEnglish));
    struct Case {
        const char* what;
        std::optional<std::string> sha1;
        std::optional<std::uint64_t> bytes;
        std::string reason;
    };
    // Each case leaves one check to do the refusing: the first gives the right size with a wrong
    // checksum, the second no checksum and a size one byte too large.
    const std::vector<Case> cases = {
        {"a checksum that is not the file's", "0000000000000000000000000000000000000000", bytes, "checksum"},
        {"a size that is not the file's", std::nullopt, bytes + 1, "where the published model has"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = freshHome("whisper-checked");
        WorkerRun worker(home, {url, c.sha1, c.bytes});
        ASSERT_TRUE(worker.waitUntil([&] { return worker.lastStateIs(ModelStatus::State::error); }));
        EXPECT_THAT(errorOf(worker), HasSubstr(c.reason));
        EXPECT_THAT(errorOf(worker), HasSubstr("removed"));
        // The message claims the file was removed; this walk confirms it on disk, partial
        // downloads in subfolders included. The iterator throws if the models folder itself is
        // missing.
        std::vector<fs::path> left;
        for (const auto& entry : fs::recursive_directory_iterator(home / ".qvac" / "models"))
            if (entry.is_regular_file()) left.push_back(entry.path());
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

TEST(WhisperWorker, ADownloadCutHalfWayContinuesWhereItStoppedAfterARestart) {
    EnvGuard noUrl;
    LoopbackHttpServer server;
    const auto size = fs::file_size(tinyEnglish);
    server.serveFile(tinyEnglish, {.pause = std::chrono::milliseconds(0)});
    // The first answer breaks off half-way, as a dropped connection does.
    std::ifstream in(tinyEnglish, std::ios::binary);
    LoopbackHttpServer::Response broken{std::string(std::istreambuf_iterator<char>(in), {})};
    // The response holds the whole file but the connection drops after half of it, so the worker
    // sees a transfer that ends too soon.
    broken.hangUpAfter = size / 2;
    server.serve(tinyEnglish.filename().string(), broken);
    const std::string url = server.url(tinyEnglish.filename().string());
    const fs::path home = freshHome("whisper-resumed");
    {
        // The inner scope ends the first worker before the second opens the same home. freshHome()
        // is not called again, because the partial download has to survive.
        WorkerRun worker(home, {url});
        ASSERT_TRUE(worker.waitUntil([&] { return worker.lastStateIs(ModelStatus::State::error); }));
        EXPECT_THAT(errorOf(worker), HasSubstr("could not be downloaded"));
    }
    // npos lies beyond any length, so this time the answer is sent to its end.
    broken.hangUpAfter = std::string::npos;
    server.serve(tinyEnglish.filename().string(), broken);
    WorkerRun restarted(home, {url});
    ASSERT_TRUE(restarted.waitForState(ModelStatus::State::ready)) << errorOf(restarted);
    const auto ranges = server.rangeStarts(tinyEnglish.filename().string());
    // One request per worker; the check also guards the access to ranges[1]. The offset is only
    // required to be above zero, since it depends on how much was stored when the connection
    // broke.
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_GT(ranges[1], 0) << "the restart asked for the rest only";
    // Reaching ready with the right name also shows that the two parts were joined into a model
    // that loads.
    EXPECT_EQ(restarted.statuses().back().model->name, "Whisper tiny.en");
}
