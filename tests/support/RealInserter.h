#pragma once
// The text inserter with the real platform backends (X11, AT-SPI, the Qt clipboard, XTest) and the
// real natural-language answers, for tests and benchmarks inside the headless desktop session. Its keys
// pass through ObservedKeys, so a test can look at the clipboard (or act as the user) right after the
// paste keys were sent, while the inserter still waits.

#include "app/Backends.h"
#include "app/insertion/TextInserter.h"
#include "nlp/SorvaneNaturalLanguage.h"
#include "support/AwaitTask.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sorvane::testing {

// Real keys, with a hook that runs after each paste chord was sent.
class ObservedKeys : public platform::KeySynthesizer {
public:
    explicit ObservedKeys(platform::KeySynthesizer& keys) : keys_(keys) {}
    std::function<void()> afterPaste;
    int pastes = 0, typings = 0;

    bool paste(platform::PasteChord chord) override {
        const bool sent = keys_.paste(chord);
        ++pastes;
        if (sent && afterPaste) afterPaste();
        return sent;
    }
    bool type(const QString& text) override {
        ++typings;
        return keys_.type(text);
    }
    bool canSend() const override { return keys_.canSend(); }
    bool reachesNativeFocus() const override { return keys_.reachesNativeFocus(); }

private:
    platform::KeySynthesizer& keys_;
};

struct RealInserter {
    std::unique_ptr<platform::Workspace> workspace = app::Backends::workspace();
    std::unique_ptr<platform::Accessibility> accessibility = app::Backends::accessibility();
    std::unique_ptr<platform::Clipboard> clipboard = app::Backends::clipboard();
    platform::OwnKeystrokes own;
    std::unique_ptr<platform::KeySynthesizer> keys = app::Backends::keySynthesizer(own);
    ObservedKeys observed{*keys};
    std::shared_ptr<const nlp::SorvaneNaturalLanguage> nl = nlp::makeNaturalLanguage();
    app::TextInserter inserter{{*workspace, *accessibility, *clipboard, observed, nullptr}, *nl, false};

    // Inserts the text into the program in front and waits for the outcome.
    core::InsertionOutcome insert(const QString& text) { return awaitTask(inserter.insert(text, {})); }
    // The name the inserter reports for the program in front.
    std::optional<std::string> frontName() {
        const auto front = workspace->frontmost();
        return front ? front->name : std::nullopt;
    }
};

} // namespace sorvane::testing
