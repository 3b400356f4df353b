/*
 * Polls one text field and turns a settled rewrite of the inserted words into a single onFix call.
 * watch() replaces the earlier watch, anchors the words in the field and starts the timer; poll()
 * then re-reads the stretch between the anchors and either ends the watch, notes a change or
 * weighs how long it has been quiet.
 */
#include "app/insertion/CorrectionWatcher.h"

#include "app/insertion/Utf16.h"

namespace sorvane::app {

CorrectionWatcher::CorrectionWatcher(FocusedElement focusedElement, Timing timing, QObject* parent)
    : QObject(parent), focusedElement_(std::move(focusedElement)), timing_(timing) {
    timer_.setInterval(timing_.poll);
    connect(&timer_, &QTimer::timeout, this, &CorrectionWatcher::poll);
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
    watch_.reset();
    setWatching(false);
}

void CorrectionWatcher::watch(platform::ElementPtr element, const QString& inserted) {
    // Counted even when the new watch does not start, so a poll() still asking for the focus can
    // tell that its watch is gone.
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
    watch_ = Watch{std::move(element), trimmed, heard, *anchors, now + timing_.limit, now, heard};
    setWatching(true);
    timer_.start();
}

void CorrectionWatcher::poll() {
    if (!watch_) return;
    Watch& w = *watch_;
    if (Clock::now() >= w.deadline) return end();
    const auto value = w.element->text();
    if (!value) return end();
    const auto region = w.anchors.region(toIcu(*value));
    if (!region) return end();
    // A change restarts the quiet time. With the default timing, a last edit seen at 10 s is
    // reported at about 16 s in the field, or at the 12 s poll once the focus has left.
    if (*region != w.last) {
        w.changed = Clock::now();
        w.last = *region;
        return;
    }
    // w refers into watch_, which a nested watch() or end() replaces or clears, so it may be used
    // again just after the check below.
    const std::uint64_t generation = generation_;
    const platform::ElementPtr focus = focusedElement_ ? focusedElement_() : nullptr;
    // Asking for the focus can run the event loop (a bus call): a newer watch may have taken over.
    if (generation != generation_ || !watch_) return;
    const bool inField = focus && focus->sameAs(*w.element);
    const auto quiet = Clock::now() - w.changed;
    if (quiet < (inField ? timing_.settledInField : timing_.settledElsewhere)) return;
    if (*region == w.heard) {
        if (!inField) end();
        return;
    }
    // Copied out first because end() destroys the Watch behind w; onFix may then start a new one.
    const QString inserted = w.inserted;
    end();
    if (onFix) onFix(inserted, toQt(*region));
}

} // namespace sorvane::app
