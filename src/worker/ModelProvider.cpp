/*
 * Finds a usable speech model or brings one into the models folder, then passes its path to the
 * ready callback. start() chooses between a given path, an address and the system model. A
 * transfer runs through startHttp() or the timer-driven copyStep() and ends in transferFinished(),
 * which sends a download or archive copy on to unpack(). phase_ ties these steps together, since
 * pause(), resume() and the transfer callbacks act according to it. A new model is built under a
 * partial or staging name and takes the name target_ by a rename at the end.
 */
#include "worker/ModelProvider.h"

#include "worker/ModelArchive.h"
#include "worker/SphinxRecognizer.h"
#include "worker/WhisperModelFile.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <ctime>
#include <thread>

namespace sorvane::worker {

namespace fs = std::filesystem;
using ipc::ModelStatus;

namespace {
// The most one copyStep() reads. Between two slices the event loop runs, so a pause() takes effect
// after at most one slice.
constexpr qint64 copySliceBytes = 1 << 20;

std::string errorText(const std::error_code& ec) {
    return ec.message();
}

// A model folder that exists but is incomplete is moved aside under its name + ".corrupt-<unix time>"
// rather than overwritten.
void setAsideIncomplete(const fs::path& folder) {
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link whose target is gone counts as existing
    // and is moved out of the way too. A failed rename is not reported here: a folder that still
    // holds files then makes the caller's own rename fail, and the caller reports that.
    if (!fs::exists(fs::symlink_status(folder, ec))) return;
    fs::rename(folder,
               folder.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr))),
               ec);
}
} // namespace

bool ProgressThrottle::shouldReport(double progress, qint64 nowMs) {
    // Once something was reported, progress has to grow to be reported again. After 0.500, a value
    // of 0.505 is held back until 250 ms have passed, 0.510 goes out at once, and so does 1.0.
    if (lastMs_ >= 0 && progress <= lastProgress_) return false;
    if (lastMs_ < 0 || progress - lastProgress_ >= 0.01 || nowMs - lastMs_ >= 250 || progress >= 1.0) {
        lastProgress_ = progress;
        lastMs_ = nowMs;
        return true;
    }
    return false;
}

ModelProvider::ModelProvider(Config config, StatusSink status, ReadySink ready, QObject* parent)
    : QObject(parent), config_(std::move(config)), status_(std::move(status)), ready_(std::move(ready)) {
    // An interval of 0 fires whenever the event loop has handled its pending events, so a copy
    // goes on at full speed without blocking the thread.
    copyTimer_.setInterval(0);
    connect(&copyTimer_, &QTimer::timeout, this, &ModelProvider::copyStep);
    clock_.start();
}

ModelProvider::~ModelProvider() {
    *alive_ = false;
    if (reply_) reply_->abort();
}

namespace {
// Letters, digits, '-', '_' and '.' (not leading) of a name.
std::string cleanName(const std::string& name) {
    std::string clean;
    for (const char c : name) {
        // Dropping separators and leading dots keeps the result a single visible name inside the
        // folder it is joined to: ".." becomes empty, which the callers replace with a fallback,
        // and ".hidden" becomes "hidden".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || (c == '.' && !clean.empty()))
            clean += c;
    }
    return clean;
}

// The SHA-1 of a file in lower-case hexadecimal; empty when it cannot be read.
std::string sha1Of(const fs::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // addData() reads the device to its end in pieces, so a large model is not loaded into memory
    // as a whole.
    if (!hash.addData(&in)) return {};
    return hash.result().toHex().toStdString();
}
} // namespace

std::string ModelProvider::folderNameFor(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url));
    std::string name = parsed.fileName().toStdString();
    for (const char* suffix :
         {".tar.gz", ".tgz", ".tar.xz", ".txz", ".tar.bz2", ".tbz2", ".tar", ".zip", ".bin"}) {
        const std::string s(suffix);
        // At most one suffix is removed, and the name must be longer than it, so something
        // remains: "small.en.tar.gz" becomes "small.en", while a file called just ".zip" keeps its
        // letters and ends up as "zip".
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
            name.erase(name.size() - s.size());
            break;
        }
    }
    const std::string clean = cleanName(name);
    return clean.empty() ? "model" : clean;
}

std::string ModelProvider::fileNameFor(const std::string& url) {
    // Unlike folderNameFor(), this keeps the extension, since a single model file is stored under
    // its download name inside the model folder.
    const std::string clean = cleanName(QUrl(QString::fromStdString(url)).fileName().toStdString());
    return clean.empty() ? "model.bin" : clean;
}

bool ModelProvider::holdsModel(const fs::path& folder) {
    return findWhisperModel(folder) || ModelFiles::find(folder);
}

void ModelProvider::fail(const std::string& message) {
    // With phase_ at done, a later pause() or resume() does nothing. Files on disk are left alone
    // here, so after a network error the partial download is still there for the next startHttp()
    // to continue.
    phase_ = Phase::done;
    copyTimer_.stop();
    report(ModelStatus{ModelStatus::State::error, std::nullopt, message});
}

void ModelProvider::reportDownloading(double progress, bool force) {
    // progress_ is stored even when the throttle holds the report back, so that pause() and
    // resume() show the latest position rather than the last one reported.
    progress_ = std::clamp(progress, 0.0, 1.0);
    if (force || throttle_.shouldReport(progress_, clock_.elapsed()))
        report(ModelStatus{ModelStatus::State::downloading, progress_, std::nullopt});
}

void ModelProvider::report(const ModelStatus& status) {
    loadingShown_ = status.state == ModelStatus::State::loading;
    status_(status);
}

void ModelProvider::installed(const fs::path& folder) {
    phase_ = Phase::done;
    // A model that was already in place is still under the loading status from start(), so it is
    // not repeated. After a transfer the last status was about downloading, and loading has to be
    // announced first.
    if (!loadingShown_) report(ModelStatus{ModelStatus::State::loading, std::nullopt, std::nullopt});
    ready_(folder);
}

void ModelProvider::start() {
    report(ModelStatus{ModelStatus::State::loading, std::nullopt, std::nullopt});

    if (config_.modelPath) {
        // The bundled model is used where it lies; a file names the folder it sits in.
        fs::path path(*config_.modelPath);
        std::error_code ec;
        // A Whisper file is handed over as the file itself. For any other file, the folder around
        // it must hold the model.
        if (formatOf(path) == ModelFormat::ggmlWhisper) {
            installed(path);
            return;
        }
        const fs::path folder = fs::is_directory(path, ec) ? path : path.parent_path();
        if (!holdsModel(folder)) {
            fail("The speech model bundled with Sorvane is missing or incomplete (" + path.string() +
                 "). Reinstall Sorvane.");
            return;
        }
        installed(folder);
        return;
    }

    std::error_code ec;
    fs::create_directories(config_.modelsDir, ec);
    // The test is whether the folder is there now, not what create_directories returned, so an
    // existing folder passes.
    if (!fs::is_directory(config_.modelsDir)) {
        fail("The models folder " + config_.modelsDir.string() + " cannot be created (" + errorText(ec) +
             "). Check that the home folder is writable.");
        return;
    }

    if (!config_.modelUrl || config_.modelUrl->empty()) {
        useDefaultSource();
        return;
    }

    url_ = *config_.modelUrl;
    const QUrl url(QString::fromStdString(url_));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https" && scheme != "file")) {
        fail("The model address \"" + url_ +
             "\" is not an http, https or file URL. Set SORVANE_MODEL_URL to the address of a Whisper model "
             "file (.bin) or of an archive of a model folder (.tar.gz, .tar.xz, .tar.bz2 or .zip).");
        return;
    }
    // The partial file, the staging folder and the final folder are siblings in the models folder.
    // That lets the finished model be moved into place by a rename instead of another copy.
    const std::string name = folderNameFor(url_);
    target_ = config_.modelsDir / name;
    partial_ = config_.modelsDir / (name + ".archive.part");
    staging_ = config_.modelsDir / ("." + name + ".unpacking");
    if (holdsModel(target_)) {
        installed(target_); // downloaded before
        return;
    }
    beginTransfer();
}

void ModelProvider::beginTransfer() {
    phase_ = Phase::downloading;
    const QUrl url(QString::fromStdString(url_));
    if (url.scheme().toLower() == "file")
        startFileCopy();
    else
        startHttp();
}

void ModelProvider::startHttp() {
    if (!network_) network_ = new QNetworkAccessManager(this);
    std::error_code ec;
    // The size of the partial file is the place to continue from. With 1000 bytes on disk the
    // request asks for "bytes=1000-", and append mode adds the answer behind them.
    const qint64 have = fs::exists(partial_, ec) ? static_cast<qint64>(fs::file_size(partial_, ec)) : 0;
    out_.setFileName(QString::fromStdString(partial_.string()));
    if (!out_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        fail("The model download cannot be saved in " + config_.modelsDir.string() + " (" +
             out_.errorString().toStdString() + "). Check that the disk has space and is writable.");
        return;
    }
    QNetworkRequest request{QUrl(QString::fromStdString(url_))};
    rangeRequested_ = have > 0;
    if (rangeRequested_) request.setRawHeader("Range", "bytes=" + QByteArray::number(have) + "-");
    total_ = -1;
    reportDownloading(progress_, true);

    QNetworkReply* reply = network_->get(request);
    reply_ = reply;
    auto headersChecked = std::make_shared<bool>(false);
    auto checkHeaders = [this, reply, headersChecked] {
        // The headers are examined with the first data that arrives. If they are refused,
        // failDownload() has dropped the reply, so later signals stop at the comparison with
        // reply_ and do not get here again.
        if (*headersChecked) return true;
        *headersChecked = true;
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A partial answer's Content-Length covers just the remaining bytes, so the full size is
        // taken from behind the slash: "bytes 1000-4999/5000" gives 5000. An unknown size, written
        // as "*", does not parse and leaves total_ at -1.
        if (code == 206) {
            // Content-Range: bytes first-last/total
            const QByteArray range = reply->rawHeader("Content-Range");
            const int slash = range.lastIndexOf('/');
            bool ok = false;
            const qint64 total = slash >= 0 ? range.mid(slash + 1).toLongLong(&ok) : -1;
            total_ = ok ? total : -1;
        } else {
            if (rangeRequested_ && code == 200) out_.resize(0); // the server sent the whole file again
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            total_ = length.isValid() ? length.toLongLong() : -1;
        }
        return admitDownload(out_.size());
    };
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, checkHeaders] {
        if (reply != reply_) return;
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (code >= 300) return; // error bodies are not the archive
        if (!checkHeaders()) return;
        const QByteArray data = reply->readAll();
        // The bytes are counted before they are written, so data beyond the announced size or the
        // limits does not reach the file.
        if (!downloaded(data.size())) return;
        if (out_.write(data) != data.size()) {
            failDownload("the archive cannot be saved in " + config_.modelsDir.string() + " (" +
                             out_.errorString().toStdString() + ")",
                         true);
            return;
        }
        if (total_ > 0) reportDownloading(double(out_.size()) / double(total_), false);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, have] {
        reply->deleteLater();
        if (reply != reply_) return;
        reply_ = nullptr;
        out_.close();
        if (phase_ != Phase::downloading) return; // paused: the partial file waits for resume
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Qt treats status 416 as a reply error, so this case has to come before the general error
        // check below. It means that the requested range starts at or behind the end of the file.
        if (code == 416 && have > 0) { // the partial file is already complete
            transferFinished();
            return;
        }
        if (reply->error() != QNetworkReply::NoError || code >= 300) {
            std::string reason = reply->errorString().toStdString();
            if (code >= 300) reason = "the server answered " + std::to_string(code);
            fail("The speech model could not be downloaded from " + url_ + " (" + reason +
                 "). Check the network connection and the address, then start again.");
            return;
        }
        transferFinished();
    });
}

// Aborts the running request, if any; its finished signal is then ignored.
void ModelProvider::dropReply() {
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    // abort() emits finished immediately. With reply_ already cleared, the handler returns early
    // instead of reporting the abort as a failed download.
    reply_ = nullptr;
    reply->abort();
    reply->deleteLater();
}

void ModelProvider::failDownload(const std::string& reason, bool diskFull) {
    // Serves both the network and the file route, so it stops the request as well as the copy
    // timer and closes both files before the partial file is removed.
    dropReply();
    copyTimer_.stop();
    copyIn_.close();
    out_.close();
    budget_.reset();
    std::error_code ec;
    fs::remove(partial_, ec); // what was refused is not kept for a resume
    fail("The speech model could not be downloaded from " + url_ + ": " + reason + ". " +
         (diskFull ? "Free some disk space, then start again."
                   : "Check that the address names a speech model."));
}

// Before the first byte of a transfer: the announced size (total_, when known) against the ceiling and
// the free space; `have` bytes of an earlier attempt are already on disk.
bool ModelProvider::admitDownload(qint64 have) {
    budget_.emplace(config_.limits, config_.modelsDir, config_.limits.maxArchiveBytes, "the model archive",
                    std::uint64_t(std::max<qint64>(have, 0)));
    try {
        // Only the missing part is asked for: with 100 MB of 300 MB on disk, 200 MB must still
        // fit. When the size is unknown, 0 is admitted and the limits are applied by downloaded()
        // as the data arrives.
        budget_->admit(total_ > have ? std::uint64_t(total_ - have) : 0);
    } catch (const DiskLimitError& e) {
        failDownload(e.what(), e.kind() == DiskLimitError::Kind::diskFull);
        return false;
    }
    return true;
}

// Before `bytes` more are saved: no more than announced, below the ceiling, with free space left.
bool ModelProvider::downloaded(qint64 bytes) {
    if (!budget_) return true;
    // Reaching the announced size exactly is fine: with 4000 of 5000 bytes counted, 1000 more pass
    // and 1001 are refused.
    if (total_ >= 0 && budget_->written() + std::uint64_t(bytes) > std::uint64_t(total_)) {
        failDownload(
            "the source sent more than the " + describeBytes(std::uint64_t(total_)) + " it announced", false);
        return false;
    }
    try {
        budget_->wrote(std::uint64_t(bytes));
    } catch (const DiskLimitError& e) {
        failDownload(e.what(), e.kind() == DiskLimitError::Kind::diskFull);
        return false;
    }
    return true;
}

void ModelProvider::startFileCopy() {
    const QUrl url(QString::fromStdString(url_));
    const fs::path source(url.toLocalFile().toStdString());
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        fail("The model archive " + source.string() + " does not exist. Check SORVANE_MODEL_URL.");
        return;
    }
    total_ = static_cast<qint64>(fs::file_size(source, ec));
    copies_ = {{source, partial_}};
    copyIndex_ = 0;
    copyDone_ = 0;
    copyingDefault_ = false;
    // Continue a partial copy where it stopped.
    copyIn_.close();
    copyIn_.setFileName(QString::fromStdString(source.string()));
    out_.setFileName(QString::fromStdString(partial_.string()));
    // Both files are opened here, with the output in append mode, so that copyStep() finds copyIn_
    // open and skips its own opening, which would truncate the part already copied.
    if (!copyIn_.open(QIODevice::ReadOnly) || !out_.open(QIODevice::WriteOnly | QIODevice::Append)) {
        fail("The model archive " + source.string() + " cannot be read or copied (" +
             (copyIn_.isOpen() ? out_.errorString() : copyIn_.errorString()).toStdString() + ").");
        return;
    }
    // A partial file longer than the source cannot be its beginning, so the copy starts again from
    // zero.
    if (out_.size() > total_) out_.resize(0);
    if (!admitDownload(out_.size())) return;
    copyIn_.seek(out_.size());
    copyDone_ = out_.size();
    reportDownloading(total_ > 0 ? double(copyDone_) / double(total_) : 0, true);
    copyTimer_.start();
}

void ModelProvider::copyStep() {
    if (phase_ != Phase::downloading) {
        copyTimer_.stop();
        return;
    }
    // Each timer tick does one small piece of work. An archive of 2.5 MiB takes three ticks that
    // copy, a fourth that reads nothing and closes the files, and a fifth that ends here.
    if (copyIndex_ >= copies_.size()) {
        copyTimer_.stop();
        transferFinished();
        return;
    }
    if (!copyIn_.isOpen()) { // next file of a folder copy
        const auto& item = copies_[copyIndex_];
        std::error_code ec;
        fs::create_directories(item.to.parent_path(), ec);
        copyIn_.setFileName(QString::fromStdString(item.from.string()));
        out_.setFileName(QString::fromStdString(item.to.string()));
        if (!copyIn_.open(QIODevice::ReadOnly) || !out_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail("The speech model cannot be copied from " + item.from.string() + " (" +
                 (copyIn_.isOpen() ? out_.errorString() : copyIn_.errorString()).toStdString() +
                 "). Check that the disk has space and is writable.");
            return;
        }
    }
    const QByteArray slice = copyIn_.read(copySliceBytes);
    if (slice.isEmpty()) {
        copyIn_.close();
        out_.close();
        ++copyIndex_;
        return;
    }
    // Only an archive copy is counted. For the folder of the system model no budget is set up.
    if (!copyingDefault_ && !downloaded(slice.size())) return;
    if (out_.write(slice) != slice.size()) {
        fail("The speech model cannot be saved in " + config_.modelsDir.string() + " (" +
             out_.errorString().toStdString() + "). Check that the disk has space.");
        return;
    }
    copyDone_ += slice.size();
    if (total_ > 0) reportDownloading(double(copyDone_) / double(total_), false);
}

void ModelProvider::pause() {
    if (phase_ != Phase::downloading) return;
    phase_ = Phase::paused;
    copyTimer_.stop();
    // A network transfer closes its file, and resume() sends a new request from the file's size. A
    // file copy keeps both files open at their positions, so restarting the timer is enough to go
    // on.
    if (reply_) {
        dropReply();
        out_.close();
    }
    report(ModelStatus{ModelStatus::State::paused, progress_, std::nullopt});
}

void ModelProvider::resume() {
    if (phase_ != Phase::paused) return;
    // The phase must be set before startHttp(), because the finished handler ignores a reply that
    // ends in any phase but downloading.
    phase_ = Phase::downloading;
    if (!copies_.empty()) { // file copies keep their place
        reportDownloading(progress_, true);
        copyTimer_.start();
        return;
    }
    startHttp(); // continues with a range request from the partial file's size
}

void ModelProvider::transferFinished() {
    // The report is forced when 1.0 was not reached, for example when the server named no size and
    // progress_ did not move during the download.
    reportDownloading(1.0, progress_ < 1.0);
    if (copyingDefault_) {
        std::error_code ec;
        // A non-empty folder cannot be replaced by a rename, so an incomplete one has to leave the
        // name target_ first.
        setAsideIncomplete(target_);
        fs::rename(staging_, target_, ec);
        if (ec) {
            fail("The speech model cannot be installed in " + target_.string() + " (" + errorText(ec) +
                 "). Check that the disk is writable.");
            return;
        }
        installed(target_);
        return;
    }
    unpack();
}

void ModelProvider::unpack() {
    phase_ = Phase::unpacking;
    // The worker thread gets copies of the paths and settings. Checking and unpacking can take
    // long and would otherwise hold up the event loop.
    const fs::path archive = partial_;
    const fs::path staging = staging_;
    auto alive = alive_;
    const DiskLimits limits = config_.limits;
    const auto expectedSha1 = config_.modelSha1;
    const auto expectedBytes = config_.modelBytes;
    const std::string fileName = fileNameFor(url_);
    std::thread([this, archive, staging, alive, limits, expectedSha1, expectedBytes, fileName] {
        std::string error;
        std::string advice =
            "Check that the address names a Whisper model file or a .tar.gz, .tar.xz, .tar.bz2 or .zip of a "
            "model folder.";
        try {
            std::error_code ec;
            const std::uint64_t bytes = fs::file_size(archive, ec);
            std::string sha1;
            // The size is compared first because it costs nothing, while the checksum reads the
            // whole file. Either check is skipped when its expected value is not configured.
            if (expectedBytes && bytes != *expectedBytes) {
                error = "it holds " + describeBytes(bytes) + " where the published model has " +
                        describeBytes(*expectedBytes) + ", so it was removed";
                advice = "Start the download again.";
            } else if (expectedSha1 && (sha1 = sha1Of(archive)) != *expectedSha1) {
                error = "its checksum (SHA-1 " + (sha1.empty() ? std::string("unreadable") : sha1) +
                        ") is not the published one, so it is damaged or not the model it claims to be, and "
                        "it was removed";
                advice = "Start the download again.";
            } else if (const ModelFormat format = formatOf(archive); format != ModelFormat::other) {
                // One model file: its folder holds it under the download's own name.
                fs::remove_all(staging, ec);
                fs::create_directories(staging, ec);
                fs::rename(archive, staging / fileName, ec);
                // Checking the rename is enough: it also fails when the staging folder could not
                // be created.
                if (ec) throw std::runtime_error(errorText(ec));
                if (format == ModelFormat::ggmlWhisper) {
                    const auto inspected = inspectWhisperModel(staging / fileName);
                    if (const auto* reason = std::get_if<std::string>(&inspected)) error = *reason;
                } else {
                    error = "it is a GGUF file, and this version loads Whisper models in the ggml format (the "
                            ".bin files)";
                }
            } else {
                ModelArchive::unpack(archive, staging, limits);
                if (!holdsModel(staging))
                    error = "the archive holds no speech model (a Whisper model file, or an acoustic model "
                            "folder, a language model and a dictionary)";
            }
        } catch (const DiskLimitError& e) {
            error = e.what();
            if (e.kind() == DiskLimitError::Kind::diskFull)
                advice = "Free some disk space, then start again.";
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!*alive) return;
        // The result is queued to the thread this object lives in, because target_, phase_ and the
        // callbacks belong to that thread.
        QMetaObject::invokeMethod(
            this,
            [this, error, advice, archive, staging] {
                std::error_code ec;
                fs::remove(archive, ec); // the archive is only a download cache; a retry fetches it afresh
                if (!error.empty()) {
                    fs::remove_all(staging, ec);
                    fail("The speech model from " + url_ + " could not be installed: " + error + ". " +
                         advice);
                    return;
                }
                // An archive of one top-level folder installs that folder's content.
                fs::path root = staging;
                std::vector<fs::path> entries;
                for (const auto& entry : fs::directory_iterator(staging, ec))
                    entries.push_back(entry.path());
                // An archive with just "model/" at its top installs what is inside "model". A
                // single model file is no folder, so there the staging folder itself becomes the
                // model folder. A link is not followed.
                if (entries.size() == 1 && fs::is_directory(fs::symlink_status(entries[0], ec)))
                    root = entries[0];
                setAsideIncomplete(target_);
                fs::rename(root, target_, ec);
                // A separate error code keeps the result of the rename for the check below.
                // Staging remains only when a folder inside it was moved out.
                std::error_code ignored;
                if (root != staging) fs::remove_all(staging, ignored);
                if (ec) {
                    fs::remove_all(staging, ec);
                    fail("The speech model cannot be installed in " + target_.string() + " (" +
                         errorText(ec) + ").");
                    return;
                }
                installed(target_);
            },
            Qt::QueuedConnection);
    }).detach();
}

void ModelProvider::useDefaultSource() {
    const fs::path source = config_.defaultSource;
    if (!holdsModel(source)) {
        fail("No speech model is available: the system model in " + source.string() +
             " is missing. Install the package pocketsphinx-en-us, or set SORVANE_MODEL_URL.");
        return;
    }
    // A path that ends in a slash has an empty last component, so the name falls back to
    // "default".
    const std::string name = source.filename().string().empty() ? "default" : source.filename().string();
    target_ = config_.modelsDir / name;
    staging_ = config_.modelsDir / ("." + name + ".copying");
    if (holdsModel(target_)) {
        installed(target_);
        return;
    }
    std::error_code ec;
    // Remains of an interrupted copy are deleted, so the system model is copied from the start
    // rather than continued.
    fs::remove_all(staging_, ec);
    copies_.clear();
    total_ = 0;
    for (auto it = fs::recursive_directory_iterator(source, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Paths relative to the source keep the folder structure. copyStep() creates the parent
        // folders as it reaches each file, and total_ sums all sizes so that progress spans the
        // whole folder.
        copies_.push_back({it->path(), staging_ / fs::relative(it->path(), source)});
        total_ += static_cast<qint64>(it->file_size(ec));
    }
    copyIndex_ = 0;
    copyDone_ = 0;
    copyingDefault_ = true;
    phase_ = Phase::downloading;
    // A closed copyIn_ tells the first copyStep() to open the first pair of files.
    copyIn_.close();
    reportDownloading(0, true);
    copyTimer_.start();
}

} // namespace sorvane::worker
