#pragma once
// The accessibility tree of other programs as the text inserter and the correction watcher use it: the
// focused element, its role, editability, text, caret and selection, writing text at the selection, and
// its parent. Offsets and lengths are UTF-16 units whatever the toolkit counts in. The AT-SPI
// implementation lives in platform/atspi.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace sorvane::platform {

// A stretch of an element's text in UTF-16 units.
struct TextRange {
    std::int32_t location = 0;
    std::int32_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// The roles the inserter tells apart: text inputs (single-line entry, multi-line text, combo box), the
// password field it never types into, the web document that marks web content, and terminals.
enum class AccessibleRole { other, entry, text, comboBox, passwordText, documentWeb, terminal };

class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;
    virtual AccessibleRole role() = 0;
    // The element can be edited (the EDITABLE state).
    virtual bool isEditable() = 0;
    // The element exposes text (the Text interface).
    virtual bool hasText() = 0;
    // The element's whole text; none when it has no readable text.
    virtual std::optional<QString> text() = 0;
    // The first selection, else the caret as an empty range; none when the element has neither.
    virtual std::optional<TextRange> selectedRange() = 0;
    // Replaces the selection (or inserts at the caret) with text and leaves the caret after it. False
    // when the element takes no text this way or refused it.
    virtual bool replaceSelection(const QString& text) = 0;
    // The parent element; null at the top or when it cannot be read.
    virtual std::shared_ptr<AccessibleElement> parent() = 0;
    // Whether both stand for the same element of the same program.
    virtual bool sameAs(const AccessibleElement& other) const = 0;
};

using ElementPtr = std::shared_ptr<AccessibleElement>;

class Accessibility {
public:
    virtual ~Accessibility() = default;
    // The element with the keyboard focus in the program with process id pid; when pid is none or the
    // program has no accessibility tree, in whichever program has an active window. Null when there is
    // none. Never an element of this process itself (it could not answer while we wait for it).
    virtual ElementPtr focusedElement(std::optional<std::int64_t> pid) = 0;
    // Whether the program with process id pid has an accessibility tree on the bus.
    virtual bool hasTree(std::int64_t pid) = 0;
};

} // namespace sorvane::platform
