#include "platform/ini/IniUserDefaults.h"

#include "core/base/DataFiles.h"
#include "core/settings/StoredValue.h"
#include "platform/Log.h"

#include <QSettings>
#include <QStringList>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvane::platform {

namespace fs = std::filesystem;

namespace {

// Missing and unreadable must stay apart: a missing file may be created, an unreadable one must
// not be touched.
enum class FileState { missing, readable, unreadable };

// Whether QSettings may open the file: it would block on a FIFO and write over what it cannot read.
FileState probe(const fs::path& file, std::string& reason) {
    try {
        // The content is thrown away; what counts is whether reading it throws. The reason is
        // filled in just on failure.
        core::DataFiles::read(file);
        return FileState::readable;
    } catch (const fs::filesystem_error& e) {
        reason = e.code().message();
        return e.code() == std::errc::no_such_file_or_directory ? FileState::missing : FileState::unreadable;
    }
}

QString fileName(const fs::path& file) {
    return QString::fromStdString(file.filename().string());
}

// Gets the file ready for QSettings, which would create a missing folder 0755 and a new file 0644: the
// preferences are private like the data files, the folder 0700 and the file 0600 (QSettings keeps the
// mode of a file it replaces).
void makePrivate(const fs::path& file) {
    try {
        core::DataFiles::createFolders(file.parent_path());
    } catch (const fs::filesystem_error&) {
        return; // QSettings reports that it cannot write
    }
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, core::DataFiles::fileMode);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) != 0)
        ::chmod(file.c_str(), core::DataFiles::fileMode);
}

bool isPlainName(const std::string& name) {
    // A slash or a dot name would lead out of the folder, and a zero byte would cut the path short
    // at the system call. "work" passes, "../work" does not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

IniKeyValueStore::IniKeyValueStore(fs::path file) : file_(std::move(file)) {
    std::string reason;
    const FileState state = probe(file_, reason);
    if (state == FileState::unreadable) {
        systemLog("Sorvane: " + fileName(file_) + " can't be read (" + QString::fromStdString(reason) +
                  "); preferences are kept for this run only and the file is left as it is");
        return;
    }
    const QString path = QString::fromStdString(file_.string());
    makePrivate(file_);
    settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (settings_->status() == QSettings::FormatError) {
        settings_.reset();
        const auto keptAs = core::DataFiles::setAside(file_);
        systemLog("Sorvane: " + fileName(file_) + " unreadable, kept as " +
                  (keptAs ? fileName(*keptAs) : QStringLiteral("(could not be moved)")));
        if (!keptAs) return; // never write over it
        makePrivate(file_);
        settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
}

IniKeyValueStore::~IniKeyValueStore() = default;

QVariant IniKeyValueStore::encode(const nlohmann::json& value) {
    if (value.is_binary()) {
        const auto& bytes = value.get_binary();
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    }
    return QString::fromStdString(core::StoredValue::encode(value));
}

std::optional<nlohmann::json> IniKeyValueStore::decode(const QVariant& stored) {
    if (stored.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = stored.toByteArray();
        return nlohmann::json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    if (stored.typeId() == QMetaType::QStringList) {
        // An unquoted list written by hand ("a, b").
        nlohmann::json list = nlohmann::json::array();
        for (const QString& item : stored.toStringList())
            list.push_back(item.toStdString());
        return list;
    }
    return core::StoredValue::decode(stored.toString().toStdString());
}

std::optional<nlohmann::json> IniKeyValueStore::value(const std::string& key) const {
    if (!settings_) return memory_.value(key);
    const QVariant stored = settings_->value(QString::fromStdString(key));
    if (!stored.isValid()) return std::nullopt;
    return decode(stored); // none for a value nested too deep
}

void IniKeyValueStore::setValue(const std::string& key, const nlohmann::json& value) {
    if (!settings_) return memory_.setValue(key, value);
    settings_->setValue(QString::fromStdString(key), encode(value));
    sync();
}

void IniKeyValueStore::remove(const std::string& key) {
    if (!settings_) return memory_.remove(key);
    settings_->remove(QString::fromStdString(key));
    sync();
}

std::vector<std::string> IniKeyValueStore::keys() const {
    if (!settings_) return memory_.keys();
    std::vector<std::string> out;
    for (const QString& key : settings_->allKeys())
        out.push_back(key.toStdString());
    return out;
}

void IniKeyValueStore::sync() {
    settings_->sync();
    // A failed save is logged and not passed to the caller; the new value can still be read from
    // settings_ during this run.
    if (settings_->status() == QSettings::AccessError)
        systemLog("Sorvane: couldn't save preferences to " + fileName(file_));
}

IniUserDefaults::IniUserDefaults(fs::path configHome) : folder_(std::move(configHome) / "quellix") {}

fs::path IniUserDefaults::fileOf(const std::string& name) const {
    // Adds the name unchecked, so names from outside must pass isPlainName() first.
    return folder_ / (name + ".conf");
}

std::unique_ptr<core::KeyValueStore> IniUserDefaults::standard() {
    return std::make_unique<IniKeyValueStore>(fileOf("sorvane"));
}

std::unique_ptr<core::KeyValueStore> IniUserDefaults::suite(const std::string& name) {
    // The name comes from the environment: it may name a file in the folder, nothing elsewhere.
    if (!isPlainName(name)) return nullptr;
    return std::make_unique<IniKeyValueStore>(fileOf(name));
}

std::optional<core::BrandMigration::Preferences>
IniUserDefaults::persistentDomain(const std::string& domain) {
    static constexpr std::string_view prefix = "com.quellix.";
    if (domain.rfind(prefix, 0) != 0) return std::nullopt;
    const std::string name = domain.substr(prefix.size());
    if (!isPlainName(name)) return std::nullopt;
    const fs::path file = fileOf(name);
    std::string reason;
    if (probe(file, reason) != FileState::readable) return std::nullopt;
    const QSettings settings(QString::fromStdString(file.string()), QSettings::IniFormat);
    core::BrandMigration::Preferences preferences;
    for (const QString& key : settings.allKeys())
        if (auto value = IniKeyValueStore::decode(settings.value(key)))
            preferences[key.toStdString()] = std::move(*value);
    return preferences;
}

} // namespace sorvane::platform
