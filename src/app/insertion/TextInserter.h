#pragma once
// Puts a finished dictation into the program the user works in: through the accessibility bus (writing
// at the focused field's selection and reading the field back to confirm), or by pasting with a
// synthetic Ctrl+V (Ctrl+Shift+V in terminals, Shift+Insert with the PRIMARY selection in X terminals)
// and giving the user's clipboard back as soon as the paste was taken; a window that is not on the
// accessibility bus and has no known paste key gets the text typed as key events; else the text is only
// left on the clipboard. Spaces and the first capital are fitted to the text around the caret. Password
// fields are never typed into. Everything runs on the main thread; waits suspend.
//
// The inserter must outlive every insertion it starts (the application owns it for the run).

#include "app/insertion/Inserter.h"
#include "app/insertion/OwnTextField.h"
#include "core/dictation/InsertionOutcome.h"
#include "platform/Accessibility.h"
#include "platform/Clipboard.h"
#include "platform/KeySynthesizer.h"
#include "platform/Workspace.h"
#include "text/KeepCasing.h"
#include "text/NaturalLanguage.h"

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string_view>

namespace sorvane::app {

class TextInserter : public Inserter {
public:
    using Outcome = core::InsertionOutcome;
    using Element = platform::ElementPtr;

    // The plan for a target other than this application.
    struct Strategy {
        // accessibility: written through the bus; paste: pasted with the program's paste keys; type:
        // typed as key events (a window that is not on the accessibility bus and has no known paste
        // key). Where none of these can be done the text is left on the clipboard.
        enum class Kind { accessibility, paste, type };
        Kind kind = Kind::type;
        Element element; // accessibility: the field; paste: the field if there is one
    };

    // The result of writing through the accessibility bus.
    enum class AXInsert {
        inserted,    // written and seen (or written where nothing can be read back)
        unconfirmed, // written without error, but never seen in the field
        refused,     // the field refused the text
    };

    // What became of a paste.
    enum class PasteResult {
        pasted,   // sent and seen in the field where that can be checked, else taken from the clipboard
        notSeen,  // sent and maybe taken, but the check never saw the text in the field
        notTaken, // sent, but the program never fetched the text: the keys do not paste there
        notSent,  // no keystroke could be sent (no XTest, e.g. a native Wayland window)
    };

    struct Platform {
        platform::Workspace& workspace;
        platform::Accessibility& accessibility;
        platform::Clipboard& clipboard;
        platform::KeySynthesizer& keys;
        OwnTextField* ownField = nullptr; // this application's own focused field; none: copy only
    };

    struct Timing {
        // The longest wait for a paste to be taken (and seen, where the field can be read) before it
        // counts as failed; the clipboard comes back as soon as it is.
        std::chrono::milliseconds pasteWait{1000};
        std::chrono::milliseconds confirmInterval{20}; // between read-backs after a write or a paste
        int confirmRetries = 12;                       // read-backs after the first
        // A program that is on the accessibility bus but shows no focused element may be getting its
        // focus back (a key grab, such as a global shortcut's, takes it away until the key is up): it
        // is asked again every focusInterval, focusRetries times.
        std::chrono::milliseconds focusInterval{25};
        int focusRetries = 12;
        // Without a field to read back, how long after the program's last fetch of the pasted text
        // the clipboard is given back.
        std::chrono::milliseconds pasteSettle{150};
        // A native Wayland window sees the pasted text only once XWayland's bridge has asked for its
        // formats; without that within this time no chord is sent (the window would paste the old
        // clipboard): the text is typed instead.
        std::chrono::milliseconds bridgeWait{500};
    };

    // Elements looked at when searching the ancestors for a web document.
    static constexpr int ancestorLimit = 40;

    TextInserter(Platform platform, const text::NaturalLanguage& nl, bool dryRun);
    TextInserter(Platform platform, const text::NaturalLanguage& nl, bool dryRun, Timing timing);

    // True when the environment has SORVANE_NO_INSERT (any value, even empty): insertions then do
    // nothing at all and report copied.
    static bool dryRunFromEnvironment();
    bool dryRun() const { return dryRun_; }

    // The whole procedure: inserts text into the frontmost program, fitting its capitals and spaces
    // (keepCasing protects words from re-casing), and tells what happened.
    QCoro::Task<Outcome> insert(QString text, text::KeepCasing keepCasing) override;

    // The element with the keyboard focus in the frontmost program, if any.
    Element focusedElement() override;
    // How to reach a target: by its focused element (may be null), application id, and whether the
    // program is on the accessibility bus.
    Strategy strategy(const Element& element, std::string_view appId, bool onBus);
    // text fitted into existing over range (UTF-16 units): capitals and final stop by Casing::fit, a
    // numbered list moved to a new line, a blank in front after a word and behind before a word.
    QString spaced(const QString& text, const QString& existing, platform::TextRange range,
                   const text::KeepCasing& keepCasing) const;
    // Writes text at the element's selection and reads the element back until it is seen there.
    QCoro::Task<AXInsert> insertViaAccessibility(QString text, Element element);
    // Pastes text with the chord: saves the clipboard (and PRIMARY for Shift+Insert), puts text there
    // (marked transient), sends the chord and waits until verify sees the text in the field (without
    // verify: until the program fetched it and pasteSettle passed without another fetch), at most
    // Timing::pasteWait, then puts the user's selections
    // back — unless someone else wrote to one meanwhile (then theirs stays). When the paste is not seen
    // or not taken, or no chord could be sent, leave is put on the clipboard instead (if no one else
    // wrote to it meanwhile), for pasting by hand. A native Wayland window the clipboard cannot reach
    // through XWayland's bridge gets the text typed.
    QCoro::Task<PasteResult> paste(QString text, std::function<bool()> verify, QString leave,
                                   platform::PasteChord chord);

    // An editable element with text, or one whose role is a text input.
    static bool isTextInput(platform::AccessibleElement& element);
    // The element or one of its first ancestors is a web document.
    static bool isInWebArea(const Element& element);

private:
    // The text spaced into the element's current text at its selection; text itself when either
    // cannot be read.
    QString fittedFor(platform::AccessibleElement& element, const QString& text,
                      const text::KeepCasing& keepCasing) const;
    void putOnClipboard(const QString& text);

    Platform platform_;
    const text::NaturalLanguage& nl_;
    bool dryRun_;
    Timing timing_;
};

} // namespace sorvane::app
