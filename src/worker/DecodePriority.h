#pragma once
// The priority of the decoding thread. The user waits for the decoder's last frames at every stop, and
// on a busy machine (a build, an indexer, a video) an ordinary thread falls behind the audio, so the
// thread asks for what a desktop grants audio work: a lower nice value where the limits let the
// process take one itself, otherwise RealtimeKit's high priority over the system bus where a
// RealtimeKit daemon runs. Neither is a real-time class: a runaway decoder cannot freeze the desktop.

#include <optional>
#include <sys/types.h>

namespace sorvane::worker::DecodePriority {

// The nice value audio servers give their high-priority threads, and what is asked for.
inline constexpr int highNice = -11;

// The nice value an unprivileged thread at current may take by itself under an RLIMIT_NICE soft limit
// of limit (the lowest nice value allowed is 20 - limit): the one nearest want, or none when it would
// not be lower than current.
std::optional<int> reachableNice(int current, unsigned long long limit, int want = highNice);

// Lowers the calling thread's nice value as far as it may toward highNice; the value taken, or none
// when nothing lower was allowed.
std::optional<int> raiseCallingThread();

// The calling thread's own id and nice value.
pid_t callingThread();
int niceOf(pid_t thread);

// Asks RealtimeKit, without waiting, to give thread highNice; with report, the outcome is logged once it
// is known. Call from a thread with a Qt event loop.
void askRealtimeKit(pid_t thread, bool report);

} // namespace sorvane::worker::DecodePriority
