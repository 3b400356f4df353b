/*
 * Turns the outcome of loading and saving a store's file into log lines and one problem text. The
 * report kept from loading decides whether save() runs the writer at all, so loading comes first.
 * After each attempted write, saved() clears or replaces the problem.
 */
#include "app/stores/DataStore.h"

#include "platform/Log.h"

namespace sorvane::app {

namespace fs = std::filesystem;
using State = core::JsonFiles::LoadReport::State;

DataStore::DataStore(fs::path url, QObject* parent) : QObject(parent), url_(std::move(url)) {}

void DataStore::loaded() {
    const QString name = QString::fromStdString(url_.filename().string());
    // Only logged, with no problem set: the damaged file now has another name.
    if (report_.state == State::setAside)
        platform::systemLog("Sorvane: " + name + " unreadable, kept as " +
                            QString::fromStdString(report_.keptAs.filename().string()));
    if (report_.state == State::unreadable) {
        const QString reason = QString::fromStdString(report_.reason);
        platform::systemLog("Sorvane: " + name + " can't be read (" + reason + "); it is left as it is");
        setProblem(name + " can't be read (" + reason + "), so Sorvane doesn't save over it.");
    }
}

std::optional<QString> DataStore::save(const std::function<void(const fs::path&)>& write) {
    // Returns without calling saved(), so the problem that loaded() set stays up.
    if (!report_.mayReplace()) {
        const QString why = QString::fromStdString(url_.filename().string()) +
                            " couldn't be read when Sorvane started, so it is not replaced";
        return why;
    }
    // Only a filesystem_error becomes a returned reason; another exception from write reaches the
    // caller and leaves the problem as it was.
    try {
        write(url_);
    } catch (const fs::filesystem_error& e) {
        saved(e.code().message());
        return QString::fromStdString(e.code().message());
    }
    saved(std::nullopt);
    return std::nullopt;
}

void DataStore::loadedAs(core::JsonFiles::LoadReport report) {
    report_ = std::move(report);
    loaded();
}

void DataStore::saved(const std::optional<std::string>& failure) {
    if (!failure) return setProblem({});
    setProblem(QString::fromStdString(url_.filename().string()) +
               " couldn't be saved: " + QString::fromStdString(*failure) + ".");
}

void DataStore::setProblem(QString problem) {
    // Without this check, each successful save would emit problemChanged for a problem that was
    // already empty.
    if (problem == problem_) return;
    problem_ = std::move(problem);
    emit problemChanged();
}

} // namespace sorvane::app
