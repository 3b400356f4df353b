#include "app/insertion/CorrectionWatcher.h"

#include "app/insertion/Utf16.h"

#include <QPointer>
#include <qcoro/qcorotimer.h>

namespace sorvane::app {

using Clock = std::chrono::steady_clock;

CorrectionWatcher::CorrectionWatcher(FocusedElement focusedElement, Timing timing, QObject* parent)
    : QObject(parent), focusedElement_(std::move(focusedElement)), timing_(timing) {}

CorrectionWatcher::CorrectionWatcher(FocusedElement focusedElement, QObject* parent)
    : CorrectionWatcher(std::move(focusedElement), Timing(), parent) {}

void CorrectionWatcher::setWatching(bool watching) {
    if (watching_ == watching) return;
    watching_ = watching;
    emit watchingChanged();
}

void CorrectionWatcher::watch(platform::ElementPtr element, const QString& inserted) {
    const std::uint64_t generation = ++generation_;
    setWatching(false);
    const QString trimmed = inserted.trimmed();
    if (trimmed.isEmpty() || !element) return;
    if (element->role() == platform::AccessibleRole::passwordText) return;
    const auto value = element->text();
    if (!value) return;
    const auto range = element->selectedRange();
    if (!range) return;
    const auto anchors = core::EditedRegion::anchors(toIcu(*value), toIcu(trimmed), range->location);
    if (!anchors) return;
    setWatching(true);
    run(generation, std::move(element), trimmed, *anchors);
}

QCoro::Task<> CorrectionWatcher::run(std::uint64_t generation, platform::ElementPtr element, QString inserted,
                                     core::EditedRegion anchors) {
    // Holds the watcher weakly: a watcher that is gone ends its watch without a report.
    QPointer<CorrectionWatcher> self(this);
    const Timing timing = timing_;
    const icu::UnicodeString heard = toIcu(inserted);
    const auto deadline = Clock::now() + timing.limit;
    auto changed = Clock::now();
    icu::UnicodeString last = heard;
    const auto current = [&] { return self && self->generation_ == generation; };

    while (Clock::now() < deadline) {
        co_await QCoro::sleepFor(timing.poll);
        // A newer watch (or the watcher's end) is noticed after the wait; the newer watch owns the state.
        if (!current()) co_return;
        const auto value = element->text();
        if (!value) break;
        const auto region = anchors.region(toIcu(*value));
        if (!region) break;
        if (*region != last) {
            changed = Clock::now();
            last = *region;
            continue;
        }
        const platform::ElementPtr focus = self->focusedElement_ ? self->focusedElement_() : nullptr;
        if (!current()) co_return;
        const bool inField = focus && focus->sameAs(*element);
        const auto quiet = Clock::now() - changed;
        if (quiet < (inField ? timing.settledInField : timing.settledElsewhere)) continue;
        if (*region == heard) {
            if (inField) continue;
            break;
        }
        self->setWatching(false);
        if (self->onFix) self->onFix(inserted, toQt(*region));
        co_return;
    }
    if (current()) self->setWatching(false);
}

} // namespace sorvane::app
