#include "nlp/DataDir.h"

#include <cstdlib>
#include <filesystem>

namespace sorvane::nlp {

std::string dataDirectory() {
    if (const char* env = std::getenv("SORVANE_NLP_DATA"); env && *env) return env;
    std::error_code ec;
    for (const char* dir : {SORVANE_NLP_RESOURCE_DATA, SORVANE_NLP_SOURCE_DATA}) {
        if (std::filesystem::exists(std::filesystem::path(dir) / "chargrams.tsv", ec)) return dir;
    }
    return SORVANE_NLP_SOURCE_DATA;
}

} // namespace sorvane::nlp
