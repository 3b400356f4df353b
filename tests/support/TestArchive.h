#pragma once
// Builds test archives in every format models are published in with tests/support/make_archive.py
// (python's tarfile and zipfile), hostile entries included.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/wait.h>

namespace sorvane::testing {

// Every format a model archive may come in; "tar-gnu.gz" writes long names as GNU records, the others
// (tar formats) as pax headers.
inline const char* const archiveFormats[] = {"tar.gz", "tar.xz", "tar.bz2", "tar", "zip", "tar-gnu.gz"};

// Writes `entries` (see make_archive.py) as `out` in `format`; none when the format cannot express one
// of them (a hard link or a FIFO in a zip). A failing script fails the test through the thrown error.
inline std::optional<std::filesystem::path>
makeArchive(const std::filesystem::path& out, const std::string& format, const nlohmann::json& entries) {
    const std::filesystem::path listing = out.string() + ".json";
    std::ofstream(listing) << entries.dump();
    const std::string command = "python3 '" SORVANE_MAKE_ARCHIVE "' '" + out.string() + "' '" + format +
                                "' < '" + listing.string() + "'";
    const int status = std::system(command.c_str());
    std::filesystem::remove(listing);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("make_archive.py failed: " + command);
    return out;
}

} // namespace sorvane::testing
