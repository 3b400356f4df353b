// Time from a key event to the dictation controller's callback, through the whole path: on X11 from an
// XTest key event (sent by another connection, as a keyboard would) through the X server, the raw event
// on the monitor's own connection and its socket notifier, to DictationKeyMonitor::onEvent; with evdev from
// input events written to a pipe through the reader to the same callback. Each iteration is one
// transition of the dictation key (press and release alternate). Keys are only ever pressed inside a
// private headless session: without one, the benchmark starts itself in one.
#include "app/dictation/DictationKeyMonitor.h"
#include "platform/OwnKeystrokes.h"
#include "platform/evdev/EvdevKeyboardHook.h"
#include "platform/x11/X11KeyboardHook.h"
#include "support/InSession.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>
#include <vector>

// Xlib's macros clash with Qt's headers: its headers come last.
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

using sorvane::app::DictationKeyMonitor;
using sorvane::core::DictationKey;

namespace {

// Runs the event loop (sleeping between events) until the monitor has reported once.
void waitForEvent(const bool& reported) {
    while (!reported)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void x11KeyToCallback(benchmark::State& state) {
    Display* keyboard = XOpenDisplay(nullptr);
    if (!keyboard) {
        state.SkipWithError("no X display");
        return;
    }
    sorvane::platform::OwnKeystrokes own;
    DictationKeyMonitor monitor(std::make_unique<sorvane::platform::X11KeyboardHook>(own));
    monitor.setKey(DictationKey::rightControl);
    bool reported = false;
    monitor.onEvent = [&](DictationKeyMonitor::Event) { reported = true; };
    if (!monitor.start()) {
        state.SkipWithError("XInput2 unavailable");
        return;
    }
    const unsigned keycode = XKeysymToKeycode(keyboard, XK_Control_R);
    bool down = false;
    for (auto _ : state) {
        reported = false;
        down = !down;
        XTestFakeKeyEvent(keyboard, keycode, down, CurrentTime);
        XFlush(keyboard);
        waitForEvent(reported);
    }
    if (down) XTestFakeKeyEvent(keyboard, keycode, False, CurrentTime);
    XCloseDisplay(keyboard);
}
BENCHMARK(x11KeyToCallback)->Unit(benchmark::kMicrosecond);

void evdevKeyToCallback(benchmark::State& state) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    auto hook = std::make_unique<sorvane::platform::EvdevKeyboardHook>();
    hook->addDevice(fds[0]);
    DictationKeyMonitor monitor(std::move(hook));
    monitor.setKey(DictationKey::rightControl);
    bool reported = false;
    monitor.onEvent = [&](DictationKeyMonitor::Event) { reported = true; };
    input_event events[3] = {};
    events[0].type = EV_MSC;
    events[0].code = MSC_SCAN;
    events[1].type = EV_KEY;
    events[1].code = KEY_RIGHTCTRL;
    events[2].type = EV_SYN;
    events[2].code = SYN_REPORT;
    for (auto _ : state) {
        reported = false;
        events[1].value = events[1].value ? 0 : 1;
        if (::write(fds[1], events, sizeof events) != ssize_t(sizeof events)) {
            state.SkipWithError("pipe write failed");
            break;
        }
        waitForEvent(reported);
    }
    ::close(fds[1]);
}
BENCHMARK(evdevKeyToCallback)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("SORVANE_SESSION_TMP"))
        return sorvane::testing::enterSession(argc, argv, SORVANE_SESSION_DIR "/run-in-session");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
