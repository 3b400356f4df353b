#pragma once
#include <string>

namespace sorvane::nlp {

// The folder holding the nlp lexicons: $SORVANE_NLP_DATA when set, else "resources/nlp" beside the
// program or one folder up, else the build's resource folder, else the source tree's src/nlp/data.
std::string dataDirectory();

} // namespace sorvane::nlp
