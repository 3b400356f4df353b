#pragma once
// The application's single entry point to speech recognition: keeps one worker alive (restarting it
// after growing delays when it dies), publishes the model status, opens and closes dictations on it
// and matches the worker's replies to them by order, and manages the model on disk. A newly chosen model
// is brought in by a second worker while the first keeps dictating; it takes over once its model is
// ready, and until then the first model stays in use (the switch's own status says how far it is).

#include "app/speech/SpeechService.h"
#include "app/speech/WorkerHost.h"
#include "ipc/Messages.h"
#include "text/Casing.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <span>
#include <variant>

namespace sorvane::app {

class ASRService : public QObject, public SpeechService {
    Q_OBJECT
    Q_PROPERTY(QString modelState READ modelState NOTIFY modelStatusChanged)
    Q_PROPERTY(double modelProgress READ modelProgress NOTIFY modelStatusChanged)
    Q_PROPERTY(QString modelMessage READ modelMessage NOTIFY modelStatusChanged)
    Q_PROPERTY(bool restarting READ restarting NOTIFY restartingChanged)
    Q_PROPERTY(int restartCount READ restartCount NOTIFY restartCountChanged)
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)
    // A model switch under way: the new model's state ("" when none), progress and message.
    Q_PROPERTY(QString switchState READ switchState NOTIFY switchStatusChanged)
    Q_PROPERTY(double switchProgress READ switchProgress NOTIFY switchStatusChanged)
    Q_PROPERTY(QString switchMessage READ switchMessage NOTIFY switchStatusChanged)

public:
    // Makes a new, not yet started host for each worker the service runs.
    using HostFactory = std::function<std::shared_ptr<WorkerHost>()>;

    // How long a dictation's transcript may take once it is stopped: a fixed part (the worker's start of
    // decoding, a loaded machine) and a part that grows with the dictation's audio. The engine decides the
    // second part; the default leaves the reference engine, faster than real time, a wide margin. A worker
    // that has not replied by then (hung, stopped) is retired as a crashed one is.
    struct ReplyDeadline {
        std::chrono::milliseconds fixed{15000};
        double perAudioSecond = 2.0;
        std::chrono::milliseconds after(double audioSeconds) const;
    };

    // Without a home directory the application's data home is used.
    ASRService(std::optional<std::filesystem::path> homeDir, HostFactory makeHost, QObject* parent = nullptr);
    ~ASRService() override;

    void start();
    // The model workers are started for. Before start() it is simply used; afterwards a different model
    // is loaded by a second worker, which replaces the current one once it is ready (and no dictation is
    // under way). Choosing the current model again ends a switch under way.
    void useModel(const WorkerModel& model);
    const WorkerModel& model() const { return model_; }
    // The switch in progress, if any.
    const std::optional<ipc::ModelStatus>& switchStatus() const { return switchStatus_; }
    QString switchState() const;
    double switchProgress() const { return switchStatus_ ? switchStatus_->progress.value_or(0) : 0; }
    QString switchMessage() const;
    // Opens a dictation; fails with notReady or busy.
    QCoro::Task<AudioSink> begin() override;
    // Ends the open dictation and gives its transcript; fails with workerRestarted, notReady or worker.
    QCoro::Task<QString> finish() override;
    void cancel() override;

    // Pause, resume and retry act on the switch's download while one is under way.
    void pauseDownload();
    void resumeDownload();
    void retry();
    void deleteModel(bool redownload);
    std::int64_t modelDiskUsage() const;
    void setReplyDeadline(ReplyDeadline deadline) { replyDeadline_ = deadline; }
    const ReplyDeadline& replyDeadline() const { return replyDeadline_; }
    // The worker died (or a test says it did): stop it, and start a new one after the restart delay.
    void workerDied(const QString& reason);

    const ipc::ModelStatus& modelStatus() const override { return status_; }
    QString modelState() const;
    double modelProgress() const { return status_.progress.value_or(0); }
    QString modelMessage() const { return QString::fromStdString(status_.message.value_or("")); }
    bool restarting() const override { return restarting_; }
    int restartCount() const { return restartCount_; }
    bool isReady() const override;
    // The soft breaks of the last transcript, as offsets into its text (the protocol's 64-bit values
    // that cannot be an offset into any text are dropped).
    const text::SoftBreaks& lastSoftBreaks() const override { return lastSoftBreaks_; }
    double restartDelay() const { return restartDelay_; }
    const std::filesystem::path& homeDir() const { return homeDir_; }
    std::filesystem::path modelsDir() const { return homeDir_ / ".qvac" / "models"; }

signals:
    void modelStatusChanged();
    void restartingChanged();
    void restartCountChanged();
    void isReadyChanged();
    void switchStatusChanged();

private:
    using Result = std::variant<QString, ASRError>;
    struct Pending;

    void handle(const ipc::WorkerMessage& message);
    void settle(Result result);
    void send(ipc::AppMessage message);
    void publish(ipc::ModelStatus status);
    void setRestarting(bool value);
    QCoro::Task<> stopWorker();
    QCoro::Task<> retire(std::shared_ptr<WorkerHost> host);
    QCoro::Task<> restartAfter(QCoro::Task<> stopped, double delay);
    QCoro::Task<> startWhenStopped(QCoro::Task<> stopped);
    QCoro::Task<> deleteWhenStopped(QCoro::Task<> stopped, bool redownload);
    // Hands the current worker's messages and failures to this service.
    void listenToCurrent();
    void startSwitch();
    void handleSwitch(const ipc::WorkerMessage& message);
    void endSwitch();
    // Makes the switch's worker the current one when its model is ready and no dictation is open.
    void promoteWhenIdle();

    std::filesystem::path homeDir_;
    HostFactory makeHost_;
    ipc::ModelStatus status_{ipc::ModelStatus::State::loading, 0.0, std::nullopt};
    bool lostRecording_ = false;
    bool restarting_ = false;
    int restartCount_ = 0;
    std::shared_ptr<WorkerHost> worker_;
    std::shared_ptr<Pending> pending_;
    text::SoftBreaks lastSoftBreaks_;
    int outstanding_ = 0;
    int discards_ = 0;
    bool recording_ = false;
    double restartDelay_ = 1.0;
    bool wasReady_ = false;
    WorkerModel model_;                        // what the current worker was started for
    std::shared_ptr<WorkerHost> switching_;    // the worker bringing in the next model
    WorkerModel switchModel_;
    std::optional<ipc::ModelStatus> switchStatus_;
    ReplyDeadline replyDeadline_;
    // Bytes of 16 kHz mono 16-bit audio sent in the open dictation (added to by the recorder's thread).
    std::shared_ptr<std::atomic<std::int64_t>> audioBytes_ = std::make_shared<std::atomic<std::int64_t>>(0);
};

} // namespace sorvane::app
