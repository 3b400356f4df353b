#pragma once
// The desktop clipboard as the paste path uses it: its whole contents (every format) to save and put
// back, plain text with or without the transient marker, a count of changes that tells whether anyone
// wrote to it meanwhile, and a count of the times another program fetched the text put there (a paste
// taking it). The same for the PRIMARY selection, which X terminals paste with Shift+Insert. The
// implementation lives in platform/qt.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace sorvane::platform {

// Every format the clipboard offered, with its data, in the order offered.
struct ClipboardContents {
    std::vector<std::pair<QString, QByteArray>> formats;
    bool empty() const { return formats.empty(); }
    bool operator==(const ClipboardContents&) const = default;
};

// The clipboard proper (Ctrl+C, Ctrl+V) or PRIMARY (the text last selected, pasted with the middle
// button or Shift+Insert). Where the system has no PRIMARY, it reads empty and keeps nothing.
enum class Selection { clipboard, primary };

class Clipboard {
public:
    // The convention clipboard managers honour for content they must not keep in their history.
    static constexpr const char* transientFormat = "x-kde-passwordManagerHint";
    static constexpr const char* transientValue = "secret";

    virtual ~Clipboard() = default;
    // What the selection holds now (formats whose data cannot be read are left out).
    virtual ClipboardContents contents(Selection which = Selection::clipboard) = 0;
    // Replaces the selection with contents; empty contents clear it.
    virtual void setContents(const ClipboardContents& contents, Selection which = Selection::clipboard) = 0;
    // Replaces the selection with text as plain text; transient adds the marker so clipboard managers
    // leave it out of their history. This program stays the owner until someone else copies.
    virtual void setText(const QString& text, bool transient, Selection which = Selection::clipboard) = 0;
    // Grows with every change of the selection's contents, this program's and anyone else's.
    virtual std::uint64_t changeCount(Selection which = Selection::clipboard) = 0;
    // Grows each time another program fetches, as text, what setText put on either selection: a paste
    // taking it. Fetching only the transient marker (as clipboard managers do to skip the text) does
    // not count.
    virtual std::uint64_t textServed() = 0;
    // Grows each time another program asks which formats setText's text is offered in. XWayland asks so
    // as soon as this program takes the clipboard, and only then offers the text to native Wayland
    // programs; a paste into one waits for it.
    virtual std::uint64_t formatsAsked() = 0;
};

} // namespace sorvane::platform
