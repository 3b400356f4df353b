#include "app/dictation/DictationKeyMonitor.h"

namespace sorvane::app {

using platform::KeyRole;

DictationKeyMonitor::DictationKeyMonitor(std::unique_ptr<platform::KeyboardHook> hook) : hook_(std::move(hook)) {
    hook_->setReceiver([this](const platform::KeyTransition& t) { handle(t); });
}

DictationKeyMonitor::~DictationKeyMonitor() {
    hook_->setReceiver({});
    hook_->stop();
}

void DictationKeyMonitor::setCapturingEscape(bool capturing) {
    capturingEscape_ = capturing;
    hook_->setEscapeGrabbed(capturing);
}

bool DictationKeyMonitor::start() {
    return hook_->start();
}

void DictationKeyMonitor::stop() {
    hook_->stop();
    isDown_ = false;
}

bool DictationKeyMonitor::isRunning() const {
    return hook_->isRunning();
}

void DictationKeyMonitor::handle(const platform::KeyTransition& transition) {
    if (transition.role == platform::roleOf(key_)) {
        if (transition.pressed == isDown_) return; // auto-repeat, or a release never pressed
        isDown_ = transition.pressed;
        report(isDown_ ? Event::pressed : Event::released);
        return;
    }
    if (!transition.pressed) return;
    if (transition.role == KeyRole::escape && capturingEscape_) {
        report(Event::escape);
        return;
    }
    // Modifiers change what a key means rather than being keys of their own: holding Shift with the
    // dictation key is no chord. The Menu key, when it is not the dictation key, is an ordinary key.
    switch (transition.role) {
    case KeyRole::modifier:
    case KeyRole::rightAlt:
    case KeyRole::rightSuper:
    case KeyRole::rightControl:
        return;
    default:
        break;
    }
    if (isDown_) report(Event::chord);
}

void DictationKeyMonitor::report(Event event) {
    if (onEvent) onEvent(event);
}

} // namespace sorvane::app
