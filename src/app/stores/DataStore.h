#pragma once
// What the stores of the data folder share: loading their JSON document (a damaged file is set aside
// and logged with the name it was kept as), never saving over a file that exists but could not be
// read, and saying what keeps the file from being saved.

#include "core/base/JsonFiles.h"

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

namespace sorvane::app {

class DataStore : public QObject {
    Q_OBJECT
    // Empty while all is well; otherwise why the file is not being saved: it could not be read when it was
    // loaded (and is left as it is), or the last save failed.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    const std::filesystem::path& url() const { return url_; }
    QString problem() const { return problem_; }
    const core::JsonFiles::LoadReport& loadReport() const { return report_; }

signals:
    void problemChanged();

protected:
    DataStore(std::filesystem::path url, QObject* parent);

    // The document at url, decoded with T::decode; empty data when it is missing, damaged, unreadable or
    // larger than maxBytes.
    template <typename T>
    T load(std::optional<std::uintmax_t> maxBytes = std::nullopt) {
        T value = core::JsonFiles::loadOrSetAside<T>(url_, report_, maxBytes);
        loaded();
        return value;
    }
    // Runs write(url) unless the file could not be read when it was loaded. Gives the reason it was not
    // saved, or none.
    std::optional<QString> save(const std::function<void(const std::filesystem::path&)>& write);

    // For a store that loads and saves on a thread of its own: what loading found (logged, and a file
    // that could not be read made the problem), and how a save went (the error's message, or none).
    void loadedAs(core::JsonFiles::LoadReport report);
    void saved(const std::optional<std::string>& failure);

private:
    void loaded();
    void setProblem(QString problem);

    std::filesystem::path url_;
    core::JsonFiles::LoadReport report_;
    QString problem_;
};

} // namespace sorvane::app
