// The real speech worker (resources/app.bundle) driven through the worker host.

#include "../support/WorkerProcess.h"
#include "app/WorkerHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace sorvane;
using ipc::AppMessage;
using ipc::ModelStatus;
using ipc::WorkerMessage;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

fs::path scratch() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / ("sorvane-worker-itest-" + std::to_string(::getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Removes the scratch folder (model copies, archives) when the test program ends.
class ScratchCleanup : public ::testing::Environment {
public:
    void TearDown() override { fs::remove_all(scratch()); }
};
[[maybe_unused]] auto* const scratchCleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

int run(const std::string& command) {
    return std::system(command.c_str());
}

ipc::Bytes speech(const std::string& text, const std::string& voice = "slt") {
    return sorvane::testing::speechPcm(scratch(), text, voice);
}

ipc::Bytes silence(double seconds) {
    return ipc::Bytes(static_cast<std::size_t>(seconds * 16000) * 2, 0);
}

ipc::Bytes concat(std::initializer_list<ipc::Bytes> parts) {
    ipc::Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds a .tar.gz with python's tarfile from (archive name, source file) pairs; a source of "" adds a
// small text file.
void makeArchive(const fs::path& archive, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::ostringstream py;
    py << "import tarfile, io\n"
       << "t = tarfile.open('" << archive.string() << "', 'w:gz')\n";
    for (const auto& [name, source] : entries) {
        if (source.empty())
            py << "d = b'escaped'\ni = tarfile.TarInfo('" << name << "')\ni.size = len(d)\n"
               << "t.addfile(i, io.BytesIO(d))\n";
        else
            py << "t.add('" << source << "', arcname='" << name << "')\n";
    }
    py << "t.close()\n";
    const fs::path script = scratch() / "archive.py";
    std::ofstream(script) << py.str();
    ASSERT_EQ(run("python3 '" + script.string() + "'"), 0);
}

// A small pocketsphinx model: the system's acoustic model with a two-word language model.
fs::path tinyModelArchive() {
    static const fs::path archive = [] {
        const fs::path dir = scratch() / "tiny";
        fs::create_directories(dir);
        std::ofstream(dir / "tiny.dict") << "hello HH AH L OW\nworld W ER L D\n";
        std::ofstream(dir / "tiny.lm")
            << "\\data\\\nngram 1=4\n\n\\1-grams:\n-0.6 </s>\n-99 <s>\n-0.6 hello\n"
               "-0.6 world\n\n\\end\\\n";
        const fs::path out = scratch() / "tiny-model.tar.gz";
        makeArchive(out, {{"tiny-model/en-us", "/usr/share/pocketsphinx/model/en-us/en-us"},
                          {"tiny-model/tiny.dict", (dir / "tiny.dict").string()},
                          {"tiny-model/tiny.lm", (dir / "tiny.lm").string()}});
        return out;
    }();
    return archive;
}

// A loopback HTTP/1.1 server for one file that honours "Range: bytes=N-" and sends slowly, so that a
// download can be paused in the middle.
class SlowHttpServer {
public:
    explicit SlowHttpServer(fs::path file) : file_(std::move(file)) {
        std::ifstream in(file_, std::ios::binary);
        body_.assign(std::istreambuf_iterator<char>(in), {});
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(listener_, 8);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~SlowHttpServer() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        for (auto& t : connections_)
            t.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    // The first byte asked for by each request (0 without a Range header).
    std::vector<long> rangeStarts() {
        std::lock_guard lock(mutex_);
        return ranges_;
    }

private:
    void acceptLoop() {
        while (!stopping_) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }
    void serve(int fd) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        const bool known = request.rfind("GET /" + file_.filename().string() + " ", 0) == 0;
        long start = 0;
        const auto range = request.find("Range: bytes=");
        if (range != std::string::npos) start = std::atol(request.c_str() + range + 13);
        {
            std::lock_guard lock(mutex_);
            if (known) ranges_.push_back(start);
        }
        std::string head;
        if (!known) {
            head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else if (start > 0) {
            head = "HTTP/1.1 206 Partial Content\r\nContent-Length: " + std::to_string(body_.size() - start) +
                   "\r\nContent-Range: bytes " + std::to_string(start) + "-" +
                   std::to_string(body_.size() - 1) + "/" + std::to_string(body_.size()) +
                   "\r\nConnection: close\r\n\r\n";
        } else {
            head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                   "\r\nConnection: close\r\n\r\n";
        }
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        if (known) {
            for (std::size_t at = static_cast<std::size_t>(start); at < body_.size() && !stopping_;
                 at += 16384) {
                const std::size_t n = std::min<std::size_t>(16384, body_.size() - at);
                if (::send(fd, body_.data() + at, n, MSG_NOSIGNAL) < 0) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        }
        ::close(fd);
    }

    fs::path file_;
    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    std::mutex mutex_;
    std::vector<long> ranges_;
};

// One real worker behind a host, with everything it said.
class WorkerRun {
public:
    explicit WorkerRun(const fs::path& home) {
        host.onMessage = [this](const WorkerMessage& m) { messages.push_back(m); };
        host.onFailure = [this](const std::string& f) { failures.push_back(f); };
        host.start(home);
    }
    ~WorkerRun() { host.stop(); }

    bool waitUntil(const std::function<bool()>& pred, int seconds = 120) {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < seconds * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pred();
    }
    std::vector<ModelStatus> statuses() const {
        std::vector<ModelStatus> out;
        for (const auto& m : messages)
            if (const auto* s = std::get_if<WorkerMessage::ModelsStatus>(&m.value)) out.push_back(s->status);
        return out;
    }
    bool lastStateIs(ModelStatus::State state) const {
        const auto s = statuses();
        return !s.empty() && s.back().state == state;
    }
    bool waitForState(ModelStatus::State state, int seconds = 120) {
        return waitUntil([&] { return lastStateIs(state) || lastStateIs(ModelStatus::State::error); },
                         seconds) &&
               lastStateIs(state);
    }
    // transcript.final and error replies, the AUDIO_TOO_LONG notice excluded.
    std::vector<WorkerMessage> replies() const {
        std::vector<WorkerMessage> out;
        for (const auto& m : messages) {
            if (std::holds_alternative<WorkerMessage::TranscriptFinal>(m.value)) out.push_back(m);
            if (const auto* e = std::get_if<WorkerMessage::Error>(&m.value); e && e->code != "AUDIO_TOO_LONG")
                out.push_back(m);
        }
        return out;
    }
    void send(AppMessage m) { host.send(ipc::AppMessages::frame(m)); }
    void sendAudio(const ipc::Bytes& pcm, std::size_t piece = 3200) {
        for (std::size_t at = 0; at < pcm.size(); at += piece) {
            const std::size_t n = std::min(piece, pcm.size() - at);
            host.send(ipc::Framing::encode(ipc::FrameKind::audio, std::span(pcm).subspan(at, n)));
        }
    }
    void dictate(const ipc::Bytes& pcm, std::size_t piece = 3200) {
        send(AppMessage::dictationStart);
        sendAudio(pcm, piece);
        send(AppMessage::dictationStop);
    }
    std::string transcript(std::size_t index) const {
        const auto r = replies();
        if (index >= r.size()) return "<none>";
        if (const auto* t = std::get_if<WorkerMessage::TranscriptFinal>(&r[index].value)) return t->text;
        return "<error>";
    }

    app::WorkerHost host;
    std::vector<WorkerMessage> messages;
    std::vector<std::string> failures;
};

fs::path sharedHome() {
    return scratch() / "home";
}

int countWords(const std::string& text, const std::vector<std::string>& words) {
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int n = 0;
    for (const auto& w : words)
        n += lower.find(w) != std::string::npos;
    return n;
}

struct EnvGuard {
    explicit EnvGuard(const std::string& url) { ::setenv("SORVANE_MODEL_URL", url.c_str(), 1); }
    EnvGuard() { ::unsetenv("SORVANE_MODEL_URL"); }
    ~EnvGuard() { ::unsetenv("SORVANE_MODEL_URL"); }
};

} // namespace

TEST(WorkerProcess, DictationThroughTheHostWithSentencesFromPauses) {
    EnvGuard noUrl;
    WorkerRun worker(sharedHome());
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready)) << "failures: " << worker.failures.size();
    const auto statuses = worker.statuses();
    EXPECT_EQ(statuses.front().state, ModelStatus::State::loading);
    EXPECT_TRUE(fs::is_directory(sharedHome() / ".qvac" / "models" / "en-us"))
        << "the system model is brought in";

    const ipc::Bytes first = speech("the quick brown fox jumps over the lazy dog");
    const ipc::Bytes second = speech("we need five apples");
    ASSERT_FALSE(first.empty());
    worker.dictate(concat({silence(0.3), first, silence(1.0), second, silence(0.3)}));
    ASSERT_TRUE(worker.waitUntil([&] { return worker.replies().size() == 1; }));
    const std::string text = worker.transcript(0);
    EXPECT_GE(countWords(text, {"quick", "brown", "fox", "jumps", "lazy", "dog"}), 4) << text;
    EXPECT_THAT(text, HasSubstr("5 apples"));
    const auto final = std::get<WorkerMessage::TranscriptFinal>(worker.replies()[0].value);
    ASSERT_EQ(final.softBreaks.size(), 1u) << text;
    const auto at = static_cast<std::size_t>(final.softBreaks[0]);
    EXPECT_EQ(text.substr(at - 2, 2), ". ") << text;
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text[at]))) << text;
    EXPECT_TRUE(worker.failures.empty());
}

TEST(WorkerProcess, ATranscriptDoesNotDependOnTheDictationsBefore) {
    EnvGuard noUrl;
    WorkerRun worker(sharedHome());
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready));
    const ipc::Bytes mine = speech("please send the report to the team by friday", "rms");
    // Other people in between, one of them on a much quieter microphone.
    ipc::Bytes quietMicrophone = speech("the children are playing in the garden", "kal16");
    for (std::size_t at = 0; at + 1 < quietMicrophone.size(); at += 2) {
        const auto sample = static_cast<std::int16_t>(quietMicrophone[at] | (quietMicrophone[at + 1] << 8));
        const auto quieter = static_cast<std::uint16_t>(sample / 10);
        quietMicrophone[at] = static_cast<std::uint8_t>(quieter & 0xff);
        quietMicrophone[at + 1] = static_cast<std::uint8_t>(quieter >> 8);
    }
    const std::vector<ipc::Bytes> dictations = {
        mine, speech("turn left at the next corner and then wait for me", "slt"), quietMicrophone,
        speech("we can meet at the station at three", "awb"), mine};
    for (const auto& pcm : dictations) {
        ASSERT_FALSE(pcm.empty());
        worker.dictate(pcm);
    }
    ASSERT_TRUE(worker.waitUntil([&] { return worker.replies().size() == dictations.size(); }));
    EXPECT_GE(countWords(worker.transcript(0), {"send", "report", "team", "friday"}), 3)
        << worker.transcript(0);
    EXPECT_EQ(worker.transcript(4), worker.transcript(0)) << "the same audio after three other voices";
}

TEST(WorkerProcess, KeepsTheConversationRules) {
    EnvGuard noUrl;
    WorkerRun worker(sharedHome());
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready));
    const ipc::Bytes audio = speech("hello world this is a test", "rms");
    // A dictation in odd-sized frames, a stop without a start, an unknown command, an empty dictation.
    worker.dictate(audio, 777);
    worker.send(AppMessage::dictationStop);
    const std::string hello = R"({"type":"hello"})";
    worker.host.send(ipc::Framing::encode(ipc::FrameKind::json, ipc::Bytes(hello.begin(), hello.end())));
    worker.dictate({});
    ASSERT_TRUE(worker.waitUntil([&] { return worker.replies().size() == 3; }));
    EXPECT_GE(countWords(worker.transcript(0), {"hello", "world", "test"}), 2) << worker.transcript(0);
    const auto* error = std::get_if<WorkerMessage::Error>(&worker.replies()[1].value);
    ASSERT_NE(error, nullptr) << "a stop without a start is answered with an error, in order";
    EXPECT_EQ(error->code, "NO_DICTATION");
    EXPECT_EQ(worker.transcript(2), "");

    worker.send(AppMessage::workerShutdown);
    ASSERT_TRUE(worker.waitUntil([&] { return !worker.failures.empty(); }, 30));
    EXPECT_TRUE(std::holds_alternative<WorkerMessage::WorkerStopped>(worker.messages.back().value));
    EXPECT_EQ(worker.failures.front(), "Worker closed the IPC stream");
    EXPECT_EQ(worker.replies().size(), 3u) << "no reply without a stop";
}

TEST(WorkerProcess, AWorkerKilledMidDictationIsReported) {
    EnvGuard noUrl;
    WorkerRun worker(sharedHome());
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready));
    worker.send(AppMessage::dictationStart);
    worker.sendAudio(speech("one two three"));
    const auto pids = sorvane::testing::workerProcesses();
    ASSERT_EQ(pids.size(), 1u);
    ASSERT_EQ(::kill(pids[0], SIGKILL), 0);
    ASSERT_TRUE(worker.waitUntil([&] { return !worker.failures.empty(); }, 30));
    EXPECT_EQ(worker.failures.front(), "Worker closed the IPC stream");
}

TEST(WorkerProcess, DownloadsWithProgressPausesAndResumesWithARangeRequest) {
    SlowHttpServer server(tinyModelArchive());
    EnvGuard url(server.url("tiny-model.tar.gz"));
    const fs::path home = scratch() / "download-home";
    WorkerRun worker(home);
    auto downloadingAt = [&](double at) {
        const auto s = worker.statuses();
        return !s.empty() && s.back().state == ModelStatus::State::downloading &&
               s.back().progress.value_or(0) >= at;
    };
    ASSERT_TRUE(worker.waitUntil([&] { return downloadingAt(0.2); }, 60));
    worker.send(AppMessage::modelsPause);
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::paused, 30));
    const double pausedAt = worker.statuses().back().progress.value_or(0);
    EXPECT_GT(pausedAt, 0.0);
    EXPECT_LT(pausedAt, 1.0);
    worker.send(AppMessage::modelsResume);
    ASSERT_TRUE(worker.waitForState(ModelStatus::State::ready, 120));

    const auto ranges = server.rangeStarts();
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], 0);
    EXPECT_GT(ranges[1], 0) << "the resumed download asks only for the rest";

    // Progress rises through the download; the states run downloading → paused → downloading → loading →
    // ready.
    double last = -1;
    int reports = 0;
    std::vector<ModelStatus::State> states;
    for (const auto& s : worker.statuses()) {
        if (states.empty() || states.back() != s.state) states.push_back(s.state);
        if (s.state != ModelStatus::State::downloading) continue;
        ++reports;
        ASSERT_TRUE(s.progress.has_value());
        EXPECT_GE(*s.progress, last);
        last = *s.progress;
    }
    EXPECT_GE(reports, 20) << "at least one report per few percent";
    EXPECT_EQ(last, 1.0);
    using S = ModelStatus::State;
    EXPECT_EQ(states,
              (std::vector<S>{S::loading, S::downloading, S::paused, S::downloading, S::loading, S::ready}));
    EXPECT_TRUE(fs::is_regular_file(home / ".qvac" / "models" / "tiny-model" / "tiny.dict"));
    EXPECT_FALSE(fs::exists(home / ".qvac" / "models" / "tiny-model.tar.gz.part"));
}

TEST(WorkerProcess, UnavailableOrUnsafeModelArchivesBecomeErrorsAndTheWorkerCarriesOn) {
    const fs::path escaping = scratch() / "escape.tar.gz";
    makeArchive(escaping, {{"model/readme.txt", ""}, {"../escaped.txt", ""}});
    const fs::path absolute = scratch() / "absolute.tar.gz";
    makeArchive(absolute, {{(scratch() / "absolute-escaped.txt").string(), ""}});
    const fs::path notGzip = scratch() / "plain.tar.gz";
    std::ofstream(notGzip) << "this is not an archive";
    SlowHttpServer server(tinyModelArchive());

    struct Case {
        std::string url;
        std::string messagePart;
    };
    const std::vector<Case> cases = {
        {"file://" + escaping.string(), "outside the model folder"},
        {"file://" + absolute.string(), "outside the model folder"},
        {"file://" + notGzip.string(), "not a gzip-compressed archive"},
        {"file://" + (scratch() / "missing.tar.gz").string(), "does not exist"},
        {server.url("nothing-here.tar.gz"), "could not be downloaded"},
        {"ftp://example.invalid/model.tar.gz", "not an http, https or file URL"},
    };
    int n = 0;
    for (const auto& c : cases) {
        EnvGuard url(c.url);
        const fs::path home = scratch() / ("bad-home-" + std::to_string(n++));
        WorkerRun worker(home);
        ASSERT_TRUE(worker.waitUntil([&] { return worker.lastStateIs(ModelStatus::State::error); }, 60))
            << c.url;
        EXPECT_THAT(worker.statuses().back().message.value_or(""), HasSubstr(c.messagePart)) << c.url;
        // Still alive: a dictation is answered, with an error since no model is ready.
        worker.dictate({});
        ASSERT_TRUE(worker.waitUntil([&] { return worker.replies().size() == 1; }, 30)) << c.url;
        EXPECT_EQ(std::get<WorkerMessage::Error>(worker.replies()[0].value).code, "MODEL_NOT_READY");
        EXPECT_TRUE(worker.failures.empty()) << c.url;
        // Nothing landed outside the models folder.
        EXPECT_FALSE(fs::exists(home / ".qvac" / "escaped.txt"));
        EXPECT_FALSE(fs::exists(scratch() / "absolute-escaped.txt"));
    }
}
