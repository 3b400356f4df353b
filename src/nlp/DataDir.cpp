#include "nlp/DataDir.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace sorvane::nlp {

std::string dataDirectory() {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("SORVANE_NLP_DATA"); env && *env) return env;
    std::error_code ec;
    std::vector<fs::path> candidates;
    // Beside the running program ("resources/nlp" next to it, as installed, or one folder up), then the
    // build tree's resource folder, then the source tree.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        candidates.push_back(exe.parent_path() / "resources" / "nlp");
        candidates.push_back(exe.parent_path().parent_path() / "resources" / "nlp");
    }
    candidates.emplace_back(SORVANE_NLP_RESOURCE_DATA);
    candidates.emplace_back(SORVANE_NLP_SOURCE_DATA);
    for (const fs::path& dir : candidates)
        if (fs::exists(dir / "chargrams.tsv", ec)) return dir.string();
    return SORVANE_NLP_SOURCE_DATA;
}

} // namespace sorvane::nlp
