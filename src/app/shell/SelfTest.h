#pragma once
// The self-test mode (SORVANE_SELFTEST=file-or-folder): feeds one audio file, or every audio file of a
// folder, straight to a fresh speech worker and prints each transcript and its latency. Progress goes
// to standard error as "[selftest] " lines, results to standard output; the run ends with status 0 or 1.

#include "app/speech/WorkerHost.h"
#include "ipc/Messages.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane::app {

class SelfTest : public QObject {
    Q_OBJECT
public:
    struct Output {
        std::function<void(const std::string&)> log;   // one "[selftest] " line, without the prefix
        std::function<void(const std::string&)> print; // one result line on standard output
    };
    using HostFactory = std::function<std::shared_ptr<WorkerHost>()>;

    // Audio file extensions the folder mode picks up (exact, case-sensitive).
    static const std::vector<std::string>& extensions();
    // The value of SORVANE_SELFTEST, or none.
    static std::optional<std::string> pcmPath();
    // The files of a run: a folder's audio files sorted by name, or the path itself.
    static std::vector<std::filesystem::path> filesOf(const std::filesystem::path& path, bool& isFolder);
    // A file's audio as 16 kHz mono 16-bit PCM: ".pcm" files as they are, others decoded and converted.
    // Throws std::runtime_error with the reason.
    static ipc::Bytes loadAudio(const std::filesystem::path& file);
    // The frames queued for one file: dictation.start, 3,200-byte audio frames (the last shorter).
    static std::vector<ipc::Bytes> dictationFrames(const ipc::Bytes& pcm);

    // Writes to standard error and standard output.
    static Output standardOutput();

    SelfTest(HostFactory makeHost, std::filesystem::path home, Output output, QObject* parent = nullptr);
    ~SelfTest() override;

    // Runs the self-test to its end and gives the exit status.
    QCoro::Task<int> run(std::string path, std::chrono::milliseconds timeout = std::chrono::seconds(600));

Q_SIGNALS:
    void finished(int status);

private:
    void handle(const ipc::WorkerMessage& message);
    void sendFile(std::size_t index);
    void finish(int status);

    HostFactory makeHost_;
    std::filesystem::path home_;
    Output out_;
    std::shared_ptr<WorkerHost> worker_;
    std::vector<std::filesystem::path> files_;
    long index_ = -1;
    bool folder_ = false;
    QElapsedTimer clock_;
    qint64 sentAtNs_ = 0;
    long long audioMs_ = 0;
    bool done_ = false;
};

} // namespace sorvane::app
