#include "platform/process/ProcessRelauncher.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

namespace sorvane::platform {

void ProcessRelauncher::relaunchAfterExit(const std::filesystem::path& program,
                                          const std::vector<std::string>& arguments) {
    // Everything the child needs is prepared here: between fork and exec only async-signal-safe calls.
    const std::string path = program.string();
    std::vector<std::string> args{path};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();

    const pid_t child = ::fork();
    if (child < 0) throw RelaunchError(std::string("cannot start the relaunch: ") + std::strerror(errno));
    if (child > 0) return;

    ::syscall(SYS_close_range, 3U, ~0U, 0U);
    ::setsid();
    // The program starts with the signals as a fresh process has them, not as this one set them.
    for (int sig = 1; sig < NSIG; ++sig)
        ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Once the parent has gone, the child is handed to another process and its parent id changes.
    const timespec pause{0, 50'000'000};
    while (::getppid() == parent)
        ::nanosleep(&pause, nullptr);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
}

} // namespace sorvane::platform
