#include "app/insertion/CorrectionWatcher.h"

#include "app/insertion/Utf16.h"

namespace sorvane::app {

CorrectionWatcher::CorrectionWatcher(FocusedElement focusedElement, Timing timing, QObject* parent)
    : QObject(parent), focusedElement_(std::move(focusedElement)), timing_(timing) {
    // Precise timers: a coarse one may poll 5 % early and end the watch late.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(timing_.poll);
    connect(&timer_, &QTimer::timeout, this, &CorrectionWatcher::poll);
    deadline_.setTimerType(Qt::PreciseTimer);
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &CorrectionWatcher::end);
}

CorrectionWatcher::CorrectionWatcher(FocusedElement focusedElement, QObject* parent)
    : CorrectionWatcher(std::move(focusedElement), Timing(), parent) {}

void CorrectionWatcher::setWatching(bool watching) {
    if (watching_ == watching) return;
    watching_ = watching;
    emit watchingChanged();
}

void CorrectionWatcher::end() {
    timer_.stop();
    deadline_.stop();
    watch_.reset();
    setWatching(false);
}

void CorrectionWatcher::watch(platform::ElementPtr element, const QString& inserted) {
    ++generation_;
    end();
    const QString trimmed = inserted.trimmed();
    if (trimmed.isEmpty() || !element) return;
    if (element->role() == platform::AccessibleRole::passwordText) return;
    const auto value = element->text();
    if (!value) return;
    const auto range = element->selectedRange();
    if (!range) return;
    const auto anchors = core::EditedRegion::anchors(toIcu(*value), toIcu(trimmed), range->location);
    if (!anchors) return;
    const auto now = Clock::now();
    const icu::UnicodeString heard = toIcu(trimmed);
    watch_ = Watch{std::move(element), trimmed, heard, *anchors, now + timing_.limit, 0, heard};
    setWatching(true);
    timer_.start();
    deadline_.start(timing_.limit);
}

void CorrectionWatcher::poll() {
    if (!watch_) return;
    Watch& w = *watch_;
    if (Clock::now() >= w.deadline) return end();
    const auto value = w.element->text();
    if (!value) return end();
    const auto region = w.anchors.region(toIcu(*value));
    if (!region) return end();
    if (*region != w.last) {
        w.quietPolls = 0;
        w.last = *region;
        return;
    }
    ++w.quietPolls;
    const std::uint64_t generation = generation_;
    const platform::ElementPtr focus = focusedElement_ ? focusedElement_() : nullptr;
    // Asking for the focus can run the event loop (a bus call): a newer watch may have taken over.
    if (generation != generation_ || !watch_) return;
    const bool inField = focus && focus->sameAs(*w.element);
    // The quiet time counts the polls since the change was noticed: the clock read at a poll may lag the
    // poll's own time, and a quiet period of six polls must be met at the sixth.
    const auto quiet = w.quietPolls * timing_.poll;
    if (quiet < (inField ? timing_.settledInField : timing_.settledElsewhere)) return;
    if (*region == w.heard) {
        if (!inField) end();
        return;
    }
    const QString inserted = w.inserted;
    end();
    if (onFix) onFix(inserted, toQt(*region));
}

} // namespace sorvane::app
