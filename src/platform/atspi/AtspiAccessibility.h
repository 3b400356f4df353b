#pragma once
// The accessibility tree of other programs through AT-SPI 2 (libatspi): the focused element of a
// program, found with one Collection query where the toolkit offers it and answers, and by a walk over
// the showing or visible elements otherwise, and its Text and EditableText interfaces. AT-SPI counts text
// offsets in characters (code points) — except Qt's bridge, which counts UTF-16 units — and this class
// converts to the UTF-16 units of the interface.

#include "platform/Accessibility.h"

typedef struct _AtspiAccessible AtspiAccessible;

namespace sorvane::platform {

class AtspiAccessibility : public Accessibility {
public:
    // Connects to the accessibility bus. The connection lives as long as the process (libatspi keeps
    // one per process), so several instances share it.
    AtspiAccessibility();

    // Whether the accessibility bus could be reached.
    bool available() const { return available_; }
    ElementPtr focusedElement(std::optional<std::int64_t> pid) override;
    bool hasTree(std::int64_t pid) override;

    // An element for an accessible; holds a reference of its own. Null for null.
    static ElementPtr wrap(AtspiAccessible* accessible);

private:
    bool available_ = false;
};

} // namespace sorvane::platform
