#include "worker/DecodePriority.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sorvane::worker::DecodePriority {

std::optional<int> reachableNice(int current, unsigned long long limit, int want) {
    // RLIMIT_NICE counts 1 to 40 for nice values 19 to -20; 0 allows no lowering at all.
    const long long lowest = 20 - static_cast<long long>(std::min<unsigned long long>(limit, 40));
    const int floor = static_cast<int>(std::max<long long>(want, lowest));
    if (floor >= current) return std::nullopt;
    return floor;
}

pid_t callingThread() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

int niceOf(pid_t thread) {
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    return errno == 0 ? value : 0;
}

std::optional<int> raiseCallingThread() {
    // On Linux a thread id names that one thread here, not the whole process.
    const pid_t self = callingThread();
    const int before = niceOf(self);
    if (before <= highNice) return std::nullopt;
    // With CAP_SYS_NICE any value is allowed; without it, what RLIMIT_NICE allows.
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(self), highNice) == 0) return niceOf(self);
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) limit.rlim_cur = 0;
    const unsigned long long soft = limit.rlim_cur == RLIM_INFINITY ? 40 : limit.rlim_cur;
    const auto target = reachableNice(before, soft);
    if (!target || setpriority(PRIO_PROCESS, static_cast<id_t>(self), *target) != 0) return std::nullopt;
    return niceOf(self);
}

void askRealtimeKit(pid_t thread, bool report) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) { // no system bus: no RealtimeKit either
        if (report)
            std::fprintf(stderr, "sorvane-worker: the decoder keeps nice %d (no system bus)\n",
                         niceOf(thread));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.RealtimeKit1"), QStringLiteral("/org/freedesktop/RealtimeKit1"),
        QStringLiteral("org.freedesktop.RealtimeKit1"), QStringLiteral("MakeThreadHighPriority"));
    call << QVariant::fromValue(static_cast<qulonglong>(thread)) << QVariant::fromValue(qint32(highNice));
    // Without RealtimeKit the bus answers at once that the name has no owner (it is not started on
    // demand here, so asking never waits for a daemon to come up).
    call.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, [thread, report](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<> reply = *w;
            if (report && reply.isError()) {
                std::fprintf(stderr, "sorvane-worker: the decoder keeps nice %d (RealtimeKit: %s)\n",
                             niceOf(thread), qPrintable(reply.error().name()));
            } else if (report) {
                std::fprintf(stderr, "sorvane-worker: the decoder runs at nice %d (RealtimeKit)\n",
                             niceOf(thread));
            }
            w->deleteLater();
        });
}

} // namespace sorvane::worker::DecodePriority
