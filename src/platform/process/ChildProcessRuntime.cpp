#include "platform/process/ChildProcessRuntime.h"

#include "ipc/StartArguments.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace sorvane::platform {

namespace {

constexpr int childChannelFd = 3;
constexpr int childArgumentsFd = ipc::StartArguments::fd;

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

// A descriptor the child's fixed descriptors (3 and 4) cannot collide with: dup2 onto itself would
// keep close-on-exec set, and a source of 3 or 4 would be overwritten by the other dup2.
int aboveChildFds(int fd) {
    if (fd > childArgumentsFd) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, childArgumentsFd + 1);
    ::close(fd);
    return moved;
}

// An anonymous in-memory file holding the encoded arguments, read from its start by the child. Unlike a
// pipe it never blocks the parent, whatever the size.
int argumentsFile(const std::string& encoded) {
    const int fd = ::memfd_create("worker-arguments", MFD_CLOEXEC);
    if (fd < 0) throw WorkletError("cannot hand over the start arguments: " + errnoText(errno));
    for (std::size_t done = 0; done < encoded.size();) {
        const ssize_t n = ::write(fd, encoded.data() + done, encoded.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw WorkletError("cannot hand over the start arguments: " + errnoText(error));
        }
        done += std::size_t(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return aboveChildFds(fd);
}

using Clock = std::chrono::steady_clock;

// True once the child has exited and been collected (or is not ours to collect).
bool collected(pid_t pid) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    return done == pid || (done < 0 && errno == ECHILD);
}

void killAndCollect(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Blocks until the child has exited or the deadline has passed, and kills it then.
void collectBy(pid_t pid, Clock::time_point deadline) {
    while (!collected(pid)) {
        if (Clock::now() >= deadline) return killAndCollect(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Collects one child after SIGTERM without blocking the event loop, and kills it when its grace runs
// out. It belongs to the application object, not to the worklet (usually destroyed right after
// terminate()): if the application ends first, the child gets the rest of its grace there and then and
// is killed and collected, never left running or as a zombie.
class ChildReaper : public QObject {
public:
    ChildReaper(pid_t pid, Clock::time_point deadline, QObject* owner)
        : QObject(owner), pid_(pid), deadline_(deadline) {
        connect(&timer_, &QTimer::timeout, this, &ChildReaper::poll);
        timer_.start(std::chrono::milliseconds(10));
    }
    ~ChildReaper() override {
        if (pid_ > 0) collectBy(pid_, deadline_);
    }

private:
    void poll() {
        if (!collected(pid_)) {
            if (Clock::now() < deadline_) return;
            killAndCollect(pid_);
        }
        pid_ = -1; // collected: the number may belong to another process from now on
        timer_.stop();
        deleteLater();
    }

    pid_t pid_;
    Clock::time_point deadline_;
    QTimer timer_;
};

class ChildProcessWorklet : public Worklet {
public:
    ChildProcessWorklet(std::filesystem::path resourceDir, std::chrono::milliseconds grace)
        : resourceDir_(std::move(resourceDir)), grace_(grace) {}
    ~ChildProcessWorklet() override { terminate(); }

    void start(const std::string& name, const std::string& type,
               const std::vector<std::string>& args) override {
        if (pid_ > 0) throw WorkletError("the worklet is already running");
        const std::filesystem::path program = resourceDir_ / (name + "." + type);
        std::string encoded;
        try {
            encoded = ipc::StartArguments::encode(args);
        } catch (const std::invalid_argument& e) {
            throw WorkletError(e.what());
        }
        const int argumentsFd = argumentsFile(encoded);
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
            ::close(argumentsFd);
            throw WorkletError("cannot create the IPC channel: " + errnoText(errno));
        }
        const int childEnd = aboveChildFds(fds[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, childEnd, childChannelFd);
        posix_spawn_file_actions_adddup2(&actions, argumentsFd, childArgumentsFd);

        // The arguments travel on their descriptor only: the command line is readable by every user.
        std::string programName = program.string();
        char* argv[] = {programName.data(), nullptr};

        pid_t pid = 0;
        const int error = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(childEnd);
        ::close(argumentsFd);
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
        const auto deadline = Clock::now() + grace_;
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            new ChildReaper(pid, deadline, app);
        else
            collectBy(pid, deadline); // no event loop here to wait on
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
