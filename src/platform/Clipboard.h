#pragma once
// The desktop clipboard as the paste path uses it: its whole contents (every format) to save and put
// back, plain text with or without the transient marker, and a count of changes that tells whether
// anyone wrote to it meanwhile. The implementation lives in platform/qt.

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

class Clipboard {
public:
    // The convention clipboard managers honour for content they must not keep in their history.
    static constexpr const char* transientFormat = "x-kde-passwordManagerHint";
    static constexpr const char* transientValue = "secret";

    virtual ~Clipboard() = default;
    // What the clipboard holds now (formats whose data cannot be read are left out).
    virtual ClipboardContents contents() = 0;
    // Replaces the clipboard with contents; empty contents clear it.
    virtual void setContents(const ClipboardContents& contents) = 0;
    // Replaces the clipboard with text as plain text; transient adds the marker so clipboard managers
    // leave it out of their history. This program stays the clipboard's owner until someone else copies.
    virtual void setText(const QString& text, bool transient) = 0;
    // Grows with every change of the clipboard's contents, this program's and anyone else's.
    virtual std::uint64_t changeCount() = 0;
};

} // namespace sorvane::platform
