#pragma once
// User defaults as INI files (QSettings) in the "quellix" folder of the configuration home: the
// application's own "sorvane.conf", "<suite>.conf" for a named suite, and "zefo.conf" and
// "pelna.conf" for the former domains "com.quellix.zefo" and "com.quellix.pelna".
//
// INI reads every value back as text, so each value is stored with its type: as its JSON text
// (true, 3, "fn", [..], {..}), and binary data as QSettings' @ByteArray. A value written by hand
// that is not JSON reads as the text it is, and one nested deeper than any preference as absent. The
// folder is made 0700 and the files 0600.

#include "core/settings/KeyValueStore.h"
#include "platform/UserDefaults.h"

#include <QVariant>
#include <filesystem>
#include <memory>

class QSettings;

namespace sorvane::platform {

class IniKeyValueStore : public core::KeyValueStore {
public:
    // Opens the file. A file that does not parse as INI is set aside (its name, ".corrupt-" and the Unix
    // seconds) and a fresh one begins; a file that exists but cannot be read is never written: the
    // values then live in memory for this run. Both are logged.
    explicit IniKeyValueStore(std::filesystem::path file);
    ~IniKeyValueStore() override;

    std::optional<nlohmann::json> value(const std::string& key) const override;
    // Writes the value to the file at once.
    void setValue(const std::string& key, const nlohmann::json& value) override;
    void remove(const std::string& key) override;
    std::vector<std::string> keys() const override;

    const std::filesystem::path& file() const { return file_; }
    // Whether changes reach the file (false when it could not be read).
    bool persistent() const { return settings_ != nullptr; }

    // The stored form of a value, and the value of a stored form.
    static QVariant encode(const nlohmann::json& value);
    // None for a value nested deeper than any preference (core::StoredValue::maxDepth).
    static std::optional<nlohmann::json> decode(const QVariant& stored);

private:
    void sync();

    std::filesystem::path file_;
    std::unique_ptr<QSettings> settings_;
    core::MemoryKeyValueStore memory_; // used when the file cannot be read
};

class IniUserDefaults : public UserDefaults {
public:
    // configHome: $XDG_CONFIG_HOME (core::AppPaths::configHome).
    explicit IniUserDefaults(std::filesystem::path configHome);

    std::unique_ptr<core::KeyValueStore> standard() override;
    // None for a name that is not a plain file name (empty, ".", "..", with a "/").
    std::unique_ptr<core::KeyValueStore> suite(const std::string& name) override;
    // None for a domain other than "com.quellix.<name>", or when its file is missing or unreadable.
    std::optional<core::BrandMigration::Preferences> persistentDomain(const std::string& domain) override;

    // The file of a store name ("sorvane" → <config>/quellix/sorvane.conf).
    std::filesystem::path fileOf(const std::string& name) const;

private:
    std::filesystem::path folder_;
};

} // namespace sorvane::platform
