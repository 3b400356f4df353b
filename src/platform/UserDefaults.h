#pragma once
// The user-defaults service: the application's own preference store, the stores of named suites
// (which tests and diagnostics use instead), and the preferences of the product's former names,
// read once for the preference migration.

#include "core/settings/BrandMigration.h"
#include "core/settings/KeyValueStore.h"

#include <memory>
#include <optional>
#include <string>

namespace sorvane::platform {

class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    // The application's own store.
    virtual std::unique_ptr<core::KeyValueStore> standard() = 0;
    // The store of the named suite, or none when it cannot be opened.
    virtual std::unique_ptr<core::KeyValueStore> suite(const std::string& name) = 0;
    // Every key and value of a former domain ("com.quellix.zefo"), or none when it does not exist.
    virtual std::optional<core::BrandMigration::Preferences> persistentDomain(const std::string& domain) = 0;
};

} // namespace sorvane::platform
