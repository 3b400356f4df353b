#pragma once
// Watches the field a dictation went into for up to two minutes. When the user rewrites the inserted
// words and the edit settles — 6 s without change while the field keeps the focus, 1.5 s once the focus
// has left it — the watcher reports once what was inserted and what the user made of it. The edited
// stretch is found between anchors taken from the field at the start (core::EditedRegion); edits
// elsewhere in the field are not seen. One watch at a time: a new watch ends the previous one. The
// watch polls on a timer the watcher owns, so a watcher that goes ends its watch with it.

#include "core/rules/EditedRegion.h"
#include "platform/Accessibility.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <unicode/unistr.h>

namespace sorvane::app {

class CorrectionWatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool watching READ watching NOTIFY watchingChanged)

public:
    struct Timing {
        std::chrono::milliseconds poll{1000};
        std::chrono::milliseconds settledInField{6000};   // quiet time while the field has the focus
        std::chrono::milliseconds settledElsewhere{1500}; // quiet time once the focus left it
        std::chrono::milliseconds limit{120000};          // how long a watch lasts at most
    };
    // The element with the keyboard focus now (TextInserter::focusedElement).
    using FocusedElement = std::function<platform::ElementPtr()>;
    // Called on the main thread, at most once per watch: the inserted text (trimmed) and what now stands
    // in its place.
    using OnFix = std::function<void(const QString& heard, const QString& written)>;

    explicit CorrectionWatcher(FocusedElement focusedElement, QObject* parent = nullptr);
    CorrectionWatcher(FocusedElement focusedElement, Timing timing, QObject* parent = nullptr);

    OnFix onFix;

    // Starts watching element, into which inserted went, ending any earlier watch (also when this one
    // does not start: nothing inserted, a password field, no readable text or caret, or the text cannot
    // be found in the field).
    void watch(platform::ElementPtr element, const QString& inserted);

    bool watching() const { return watching_; }

signals:
    void watchingChanged();

private:
    using Clock = std::chrono::steady_clock;
    struct Watch {
        platform::ElementPtr element;
        QString inserted;
        icu::UnicodeString heard;
        core::EditedRegion anchors;
        Clock::time_point deadline;
        int quietPolls;          // polls since the watched stretch last changed
        icu::UnicodeString last; // the watched stretch as last read
    };

    void poll();
    void end();
    void setWatching(bool watching);

    FocusedElement focusedElement_;
    Timing timing_;
    QTimer timer_;
    QTimer deadline_; // ends the watch when its time is up
    std::optional<Watch> watch_;
    std::uint64_t generation_ = 0; // grows with every watch
    bool watching_ = false;
};

} // namespace sorvane::app
