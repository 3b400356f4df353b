#pragma once
// A small HTTP/1.1 server on the loopback interface for tests of downloads: each path gets a body and
// may lie about its length or hang up early, as broken or hostile servers do; it counts the requests
// per path. Unknown paths get 404. One thread per connection, "Connection: close".

#include <arpa/inet.h>
#include <atomic>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sorvane::testing {

class LoopbackHttpServer {
public:
    struct Response {
        std::string body;
        int status = 200;
        long announcedLength = -1;                   // Content-Length to send; -1: the body's own length
        std::size_t hangUpAfter = std::string::npos; // close the connection after this many body bytes
    };

    LoopbackHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed port lets the kernel pick a free one, and getsockname below reads it back for
        // url().
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(listener_, 16);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~LoopbackHttpServer() {
        // On Linux, shutdown wakes an accept4 that is blocked in acceptLoop, which then returns on
        // the error.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        // Joined first, so that connections_ can no longer grow while the loop below walks it.
        acceptor_.join();
        for (auto& t : connections_)
            t.join();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // The path has no leading slash, as in url(). Serving it again replaces the response for later
    // requests.
    void serve(const std::string& path, Response response) {
        std::lock_guard lock(mutex_);
        responses_[path] = std::move(response);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    int requests(const std::string& path) {
        std::lock_guard lock(mutex_);
        return counts_[path];
    }

private:
    void acceptLoop() {
        while (!stopping_) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            connections_.emplace_back([this, fd] { answer(fd); });
        }
    }

    void answer(int fd) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // "GET /path HTTP/1.1"
        const auto start = request.find(' ') + 2, end = request.find(' ', start);
        // For "GET /a.bin HTTP/1.1", start is 5, past the slash, and end is 10, which gives
        // "a.bin".
        const std::string path = request.substr(start, end - start);
        Response response{"", 404};
        {
            std::lock_guard lock(mutex_);
            ++counts_[path];
            // Copied under the lock, so a slow client doesn't hold up serve() or requests().
            if (auto it = responses_.find(path); it != responses_.end()) response = it->second;
        }
        const long length =
            response.announcedLength >= 0 ? response.announcedLength : long(response.body.size());
        const std::string head =
            "HTTP/1.1 " + std::to_string(response.status) + (response.status == 200 ? " OK" : " Error") +
            "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
        send(fd, head);
        // With a 10-byte body and hangUpAfter 3, the header announces 10 bytes but 3 are sent;
        // npos sends the whole body.
        send(fd, response.body.substr(0, response.hangUpAfter));
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    static void send(int fd, const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            // MSG_NOSIGNAL turns a client that has hung up into an error return; SIGPIPE would end
            // the test process. A partial send continues from `at`.
            const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<std::size_t>(n);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    std::mutex mutex_;
    std::map<std::string, Response> responses_;
    std::map<std::string, int> counts_;
};

} // namespace sorvane::testing
