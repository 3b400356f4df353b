#pragma once
// What the dictation controller needs of the text inserter: putting finished text into the program the
// user works in, and the field that has the focus (for the correction watcher). TextInserter is the
// real one; the controller's tests use a scripted one.

#include "core/dictation/InsertionOutcome.h"
#include "platform/Accessibility.h"
#include "text/KeepCasing.h"

#include <QString>
#include <qcoro/qcorotask.h>

namespace sorvane::app {

class Inserter {
public:
    virtual ~Inserter() = default;
    // Inserts text into the frontmost program, fitting its capitals and spaces; keepCasing protects words
    // from re-casing. Main thread; suspends while it waits for the program and the clipboard.
    virtual QCoro::Task<core::InsertionOutcome> insert(QString text, text::KeepCasing keepCasing) = 0;
    // The element with the keyboard focus in the frontmost program, if any.
    virtual platform::ElementPtr focusedElement() = 0;
};

} // namespace sorvane::app
