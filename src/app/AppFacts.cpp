/*
 * Turns build macros into values the rest of the program can read, and picks the resource folder
 * at run time.
 */
#include "app/AppFacts.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

namespace sorvane::app {

namespace fs = std::filesystem;

fs::path appResourceDir() {
    // The executable's folder is known only once a QCoreApplication exists; before that the build
    // tree's folder is returned.
    if (QCoreApplication::instance()) {
        const fs::path beside = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "resources";
        // With the error code, a failed lookup counts as absent instead of throwing.
        std::error_code ec;
        if (fs::exists(beside / "app.bundle", ec)) return beside;
    }
    return fs::path(SORVANE_BUILD_RESOURCE_DIR);
}

core::Edition currentEdition() {
    static const core::Edition edition = [] {
        const nlohmann::json info = {{"SorvaneEdition", SORVANE_EDITION}};
        return core::Editions::fromInfo(&info);
    }();
    return edition;
}

std::string appVersion() {
    return SORVANE_VERSION;
}

std::string buildNumber() {
    return SORVANE_BUILD_NUMBER;
}

std::string architecture() {
    return SORVANE_ARCHITECTURE;
}

std::string updateFeedUrl() {
    return SORVANE_UPDATE_FEED_URL;
}

std::string updatePublicKey() {
    return SORVANE_UPDATE_PUBLIC_KEY;
}

} // namespace sorvane::app
