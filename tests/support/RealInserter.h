#pragma once
// The text inserter with the real platform backends (X11, AT-SPI, the Qt clipboard, XTest) and the
// real natural-language answers, for tests and benchmarks inside the headless desktop session.

#include "app/Backends.h"
#include "app/insertion/TextInserter.h"
#include "nlp/SorvaneNaturalLanguage.h"

#include <memory>

namespace sorvane::testing {

struct RealInserter {
    std::unique_ptr<platform::Workspace> workspace = app::Backends::workspace();
    std::unique_ptr<platform::Accessibility> accessibility = app::Backends::accessibility();
    std::unique_ptr<platform::Clipboard> clipboard = app::Backends::clipboard();
    platform::OwnKeystrokes own;
    std::unique_ptr<platform::KeySynthesizer> keys = app::Backends::keySynthesizer(own);
    std::shared_ptr<const nlp::SorvaneNaturalLanguage> nl = nlp::makeNaturalLanguage();
    app::TextInserter inserter{{*workspace, *accessibility, *clipboard, *keys, nullptr}, *nl, false};
};

} // namespace sorvane::testing
