#pragma once
// Helpers of the AT-SPI backend shared by its classes: owning references to libatspi's objects and
// errors, and the search for a program's focused element and active window.

#include <atspi/atspi.h>
#include <memory>

namespace sorvane::platform::atspi {

// A GError to pass as GError**, freed when it goes.
class Error {
public:
    ~Error() {
        if (error_) g_error_free(error_);
    }
    GError** operator&() { return &error_; }
    explicit operator bool() const { return error_ != nullptr; }

private:
    GError* error_ = nullptr;
};

struct Unref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};

bool hasState(AtspiAccessible* accessible, AtspiStateType state);

// The focused element of a program (below its application element); null when it has none. One
// Collection query where the toolkit offers it and answers, else a walk over the showing or visible
// elements, active windows first.
Ref<AtspiAccessible> focusIn(AtspiAccessible* application);

// Whether one of the program's windows is the active one.
bool hasActiveWindow(AtspiAccessible* application);

} // namespace sorvane::platform::atspi
