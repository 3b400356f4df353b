#pragma once
// Brings the speech model into the models folder and says where it is: the bundled model in place
// (MODEL_PATH), a model file (a Whisper model) or an archive of a model folder from MODEL_URL (http, https
// or file; paused and resumed on request, resumed downloads use a range request; bounded in size and by
// the free disk space; checked against the published size and SHA-1 when the application names them), or
// the model the system package installed. Each model lives in a folder of its own below the models folder.

#include "ipc/Messages.h"
#include "worker/DiskBudget.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace sorvane::worker {

// Reports a rising fraction often enough to look alive and seldom enough not to flood the channel:
// whenever it rose by at least one percentage point or 250 ms passed since the last report.
class ProgressThrottle {
public:
    bool shouldReport(double progress, qint64 nowMs);
    void reset() {
        lastProgress_ = -1;
        lastMs_ = -1;
    }

private:
    double lastProgress_ = -1;
    qint64 lastMs_ = -1;
};

class ModelProvider : public QObject {
    Q_OBJECT
public:
    struct Config {
        std::filesystem::path modelsDir;      // HOME_DIR/.qvac/models
        std::optional<std::string> modelPath; // MODEL_PATH
        std::optional<std::string> modelUrl;  // MODEL_URL
        std::filesystem::path defaultSource;  // the system package's model folder
        DiskLimits limits = {};
        std::optional<std::string> modelSha1 = {};    // MODEL_SHA1: the download's published SHA-1, hexadecimal
        std::optional<std::uint64_t> modelBytes = {}; // MODEL_BYTES: the download's published size
    };
    using StatusSink = std::function<void(const ipc::ModelStatus&)>;
    using ReadySink = std::function<void(const std::filesystem::path& modelFolder)>;

    ModelProvider(Config config, StatusSink status, ReadySink ready, QObject* parent = nullptr);
    ~ModelProvider() override;

    void start();
    void pause();
    void resume();

    // The models-folder name for a model URL: its last path component without its archive or model-file
    // suffix (".tar.gz", ".tgz", ".tar.xz", ".txz", ".tar.bz2", ".tbz2", ".tar", ".zip", ".bin"), reduced
    // to letters, digits, '.', '-' and '_'; "model" when nothing is left.
    static std::string folderNameFor(const std::string& url);
    // The download's last path component, reduced the same way ("model.bin" when nothing is left): the
    // name a model file keeps inside its folder.
    static std::string fileNameFor(const std::string& url);
    // Whether the folder holds a model one of the engines can open.
    static bool holdsModel(const std::filesystem::path& folder);

private:
    enum class Phase { idle, downloading, paused, unpacking, done };

    void report(const ipc::ModelStatus& status);
    void fail(const std::string& message);
    void reportDownloading(double progress, bool force);
    void beginTransfer();
    void startHttp();
    void dropReply();
    void failDownload(const std::string& reason, bool diskFull);
    bool admitDownload(qint64 have);
    bool downloaded(qint64 bytes);
    void startFileCopy();
    void copyStep();
    void transferFinished();
    void unpack();
    void useDefaultSource();
    void installed(const std::filesystem::path& folder);

    Config config_;
    StatusSink status_;
    ReadySink ready_;
    Phase phase_ = Phase::idle;
    bool loadingShown_ = false; // the last status sent was `loading`
    std::string url_;
    std::filesystem::path target_;      // models/<name>
    std::filesystem::path partial_;     // models/<name>.archive.part
    std::filesystem::path staging_;     // models/.<name>.unpacking
    qint64 total_ = -1;                 // archive size when known
    std::optional<WriteBudget> budget_; // bounds the archive being downloaded
    double progress_ = 0;
    ProgressThrottle throttle_;
    QElapsedTimer clock_;

    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QFile out_;
    bool rangeRequested_ = false;

    // File copies (file:// archives and the default source): a list of (from, to) copied in slices
    // on the event loop so that pause takes effect between slices.
    struct CopyItem {
        std::filesystem::path from;
        std::filesystem::path to;
    };
    std::vector<CopyItem> copies_;
    std::size_t copyIndex_ = 0;
    qint64 copyDone_ = 0; // bytes of all copies done so far
    QFile copyIn_;
    QTimer copyTimer_;
    bool copyingDefault_ = false;

    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

} // namespace sorvane::worker
