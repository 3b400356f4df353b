#include "platform/process/TerminationSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace sorvane::platform {

namespace {

constexpr int handled[] = {SIGTERM, SIGINT, SIGHUP};
std::atomic<int> writeEnd{-1};

void onSignal(int number) {
    const int saved = errno;
    // Async-signal-safe only: the default action back for the next one, a byte for the main thread.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (const int s : handled)
        ::sigaction(s, &fallback, nullptr);
    const unsigned char byte = static_cast<unsigned char>(number);
    const int fd = writeEnd.load();
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
        // Nothing more a handler can do; a full socket already holds a byte the main thread will read.
    }
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets_) != 0) return;
    writeEnd.store(sockets_[0]);
    notifier_ = std::make_unique<QSocketNotifier>(sockets_[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : handled)
        ::sigaction(s, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (const int s : handled)
        ::sigaction(s, &fallback, nullptr);
    writeEnd.store(-1);
    notifier_.reset();
    for (const int fd : sockets_)
        if (fd >= 0) ::close(fd);
}

void TerminationSignals::readSignal() {
    unsigned char byte = 0;
    while (::read(sockets_[1], &byte, 1) == 1)
        emit requested(byte);
}

} // namespace sorvane::platform
