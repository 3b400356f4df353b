#include "platform/process/ChildProcessRuntime.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sorvane::platform {

namespace {

constexpr int childChannelFd = 3;

std::string errnoText(int error) {
    return std::strerror(error);
}

class SocketChannel : public WorkletChannel {
public:
    SocketChannel(int fd) : fd_(fd), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~SocketChannel() override {
        ::close(fd_);
        if (wake_ >= 0) ::close(wake_);
    }

    ChannelRead read() override {
        std::vector<std::uint8_t> buffer(64 * 1024);
        while (true) {
            if (closed_) return {ChannelRead::Kind::closed, {}, {}};
            pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
            const int ready = ::poll(fds, wake_ >= 0 ? 2 : 1, -1);
            if (ready < 0) {
                if (errno == EINTR) continue;
                return {ChannelRead::Kind::failed, {}, errnoText(errno)};
            }
            if (closed_) return {ChannelRead::Kind::closed, {}, {}};
            if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n > 0) {
                buffer.resize(static_cast<std::size_t>(n));
                return {ChannelRead::Kind::chunk, std::move(buffer), {}};
            }
            if (n == 0) return {ChannelRead::Kind::ended, {}, {}};
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            if (errno == ECONNRESET) return {ChannelRead::Kind::ended, {}, {}};
            return {ChannelRead::Kind::failed, {}, errnoText(errno)};
        }
    }

    long write(std::span<const std::uint8_t> bytes) override {
        if (closed_ || bytes.empty()) return 0;
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        return n < 0 ? 0 : static_cast<long>(n);
    }

    void close() override {
        if (closed_.exchange(true)) return;
        // Shut the socket down rather than closing it: the descriptor stays valid for a reader that is
        // still in poll(), which the event wakes.
        ::shutdown(fd_, SHUT_RDWR);
        if (wake_ >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto ignored = ::write(wake_, &one, sizeof one);
        }
    }

private:
    int fd_;
    int wake_;
    std::atomic<bool> closed_{false};
};

// Waits for the child to exit after SIGTERM, on the main thread's event loop, and kills it when the
// grace runs out. The child is always reaped, so no zombie is left behind.
QCoro::Task<> reap(pid_t pid, std::chrono::milliseconds grace) {
    const auto deadline = std::chrono::steady_clock::now() + grace;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) co_return;
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

class ChildProcessWorklet : public Worklet {
public:
    ChildProcessWorklet(std::filesystem::path resourceDir, std::chrono::milliseconds grace)
        : resourceDir_(std::move(resourceDir)), grace_(grace) {}
    ~ChildProcessWorklet() override { terminate(); }

    void start(const std::string& name, const std::string& type,
               const std::vector<std::string>& args) override {
        if (pid_ > 0) throw WorkletError("the worklet is already running");
        const std::filesystem::path program = resourceDir_ / (name + "." + type);
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            throw WorkletError("cannot create the IPC channel: " + errnoText(errno));
        int childEnd = fds[1];
        if (childEnd == childChannelFd) { // dup2 onto itself would keep close-on-exec set
            childEnd = ::fcntl(fds[1], F_DUPFD_CLOEXEC, childChannelFd + 1);
            ::close(fds[1]);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childEnd, childChannelFd);

        std::vector<std::string> argvStrings{program.string()};
        argvStrings.insert(argvStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& s : argvStrings)
            argv.push_back(s.data());
        argv.push_back(nullptr);

        pid_t pid = 0;
        const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(childEnd);
        if (error != 0) {
            ::close(fds[0]);
            throw WorkletError("cannot start " + program.string() + ": " + errnoText(error));
        }
        pid_ = pid;
        channel_ = std::make_shared<SocketChannel>(fds[0]);
    }

    std::shared_ptr<WorkletChannel> ipc() override { return channel_; }

    void terminate() override {
        if (pid_ <= 0) return;
        const pid_t pid = pid_;
        pid_ = -1;
        ::kill(pid, SIGTERM);
        reap(pid, grace_); // runs on without being awaited
    }

private:
    std::filesystem::path resourceDir_;
    std::chrono::milliseconds grace_;
    pid_t pid_ = -1;
    std::shared_ptr<SocketChannel> channel_;
};

} // namespace

ChildProcessRuntime::ChildProcessRuntime(std::filesystem::path resourceDir, std::chrono::milliseconds grace)
    : resourceDir_(std::move(resourceDir)), grace_(grace) {}

std::unique_ptr<Worklet> ChildProcessRuntime::createWorklet(std::uint64_t,
                                                            std::optional<std::filesystem::path>) {
    // Memory limits and asset folders have no meaning for a child process; the worker keeps its own
    // memory budget.
    return std::make_unique<ChildProcessWorklet>(resourceDir_, grace_);
}

} // namespace sorvane::platform
