/*
 * Turns an outcome into text: describe() starts from name(kind) and adds the application in
 * parentheses only when app holds a value, even an empty one.
 */
#include "core/dictation/InsertionOutcome.h"

namespace sorvane::core {

std::string_view InsertionOutcome::name(Case kind) {
    switch (kind) {
    case Case::inserted:
        return "inserted";
    case Case::pasted:
        return "pasted";
    case Case::unconfirmed:
        return "unconfirmed";
    case Case::copied:
        return "copied";
    }
    return "copied";
}

std::string InsertionOutcome::describe() const {
    std::string out(name(kind));
    if (app) out += "(" + *app + ")";
    return out;
}

} // namespace sorvane::core
