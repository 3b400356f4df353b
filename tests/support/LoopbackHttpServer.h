#pragma once
// A small HTTP/1.1 server on the loopback interface for tests of downloads: each path gets a body and may
// lie about its length, leave it out, hang up early or announce a wrong total for a partial answer, as
// broken or hostile servers do. It honours "Range: bytes=N-" (206 with a Content-Range), can send in
// slices of 16 KiB with a pause between them (so a download can be paused in the middle), and counts the
// requests and the first byte each asked for, per path. Unknown paths get 404. One thread per connection,
// "Connection: close".

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        long announcedLength = -1;                   // Content-Length to send; -1: the bytes that follow
        std::size_t hangUpAfter = std::string::npos; // close the connection after this many body bytes
        bool sendLength = true;                      // without it the body ends when the connection closes
        long announcedTotal = -1;                    // the total a partial answer claims; -1: the body's
        std::chrono::milliseconds pause{0};          // between slices of 16 KiB
    };
    // How a file is served (serveFile): slowly enough by default that a download can be paused.
    struct FileOptions {
        std::chrono::milliseconds pause{15};
        bool sendLength = true;
        long announcedTotal = -1;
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

    void serve(const std::string& path, Response response) {
        std::lock_guard lock(mutex_);
        responses_[path] = std::move(response);
    }
    // Serves the file's bytes under its own name; returns its address.
    std::string serveFile(const std::filesystem::path& file) { return serveFile(file, FileOptions{}); }
    std::string serveFile(const std::filesystem::path& file, FileOptions options) {
        std::ifstream in(file, std::ios::binary);
        Response response{std::string(std::istreambuf_iterator<char>(in), {})};
        response.pause = options.pause;
        response.sendLength = options.sendLength;
        response.announcedTotal = options.announcedTotal;
        serve(file.filename().string(), std::move(response));
        return url(file.filename().string());
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    int requests(const std::string& path) {
        std::lock_guard lock(mutex_);
        return counts_[path];
    }
    // The first byte asked for by each request of the path (0 without a Range header).
    std::vector<long> rangeStarts(const std::string& path) {
        std::lock_guard lock(mutex_);
        return ranges_[path];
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
        const auto pathStart = request.find(' ') + 2, pathEnd = request.find(' ', pathStart);
        const std::string path = request.substr(pathStart, pathEnd - pathStart);
        std::size_t start = 0;
        if (const auto range = request.find("Range: bytes="); range != std::string::npos)
            start = std::strtoul(request.c_str() + range + 13, nullptr, 10);
        Response response{"", 404};
        {
            std::lock_guard lock(mutex_);
            ++counts_[path];
            ranges_[path].push_back(long(start));
            if (auto it = responses_.find(path); it != responses_.end()) response = it->second;
        }
        const bool partial = response.status == 200 && start > 0 && start < response.body.size();
        if (!partial) start = 0;
        const long length = response.announcedLength >= 0 ? response.announcedLength
                                                           : long(response.body.size() - start);
        std::string head = "HTTP/1.1 " + std::to_string(partial ? 206 : response.status) +
                           (partial ? " Partial Content" : response.status == 200 ? " OK" : " Error") + "\r\n";
        if (response.sendLength) head += "Content-Length: " + std::to_string(length) + "\r\n";
        if (partial) {
            const long total = response.announcedTotal >= 0 ? response.announcedTotal : long(response.body.size());
            head += "Content-Range: bytes " + std::to_string(start) + "-" +
                    std::to_string(response.body.size() - 1) + "/" + std::to_string(total) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        send(fd, head);
        const std::string body = response.body.substr(start).substr(0, response.hangUpAfter);
        for (std::size_t at = 0; at < body.size() && !stopping_; at += kSlice) {
            if (!send(fd, body.substr(at, kSlice))) break;
            if (response.pause.count() > 0) std::this_thread::sleep_for(response.pause);
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }

    static bool send(int fd, const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }

    static constexpr std::size_t kSlice = 16384;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    std::mutex mutex_;
    std::map<std::string, Response> responses_;
    std::map<std::string, int> counts_;
    std::map<std::string, std::vector<long>> ranges_;
};

} // namespace sorvane::testing
