/*
 * Reads the whole file into memory when constructed, then answers every request from that copy, so
 * later changes to the file on disk are not served. One thread accepts connections and gives each
 * its own thread, which reads a single request, sends the head and the body slices, and closes.
 * The file name, options and body stay unchanged after construction and are read without a lock;
 * the recorded range starts are shared and need the mutex. Destruction waits for all these
 * threads.
 */
#pragma once
// A loopback HTTP/1.1 server for one file, for download tests: it honours "Range: bytes=N-", sends in
// small slices with a pause between them (so a download can be paused in the middle), and can leave out
// the length or announce a wrong total, as a broken or hostile server would.

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sorvane::testing {

class HttpFileServer {
public:
    struct Options {
        std::chrono::milliseconds pause{15}; // between slices of 16 KiB
        bool sendLength = true;              // without it the body ends when the connection closes
        long announcedTotal = -1;            // when set, the total a partial answer claims
    };

    explicit HttpFileServer(std::filesystem::path file) : HttpFileServer(std::move(file), Options{}) {}
    HttpFileServer(std::filesystem::path file, Options options) : file_(std::move(file)), options_(options) {
        std::ifstream in(file_, std::ios::binary);
        body_.assign(std::istreambuf_iterator<char>(in), {});
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // The port was left at zero, so the system picked a free one; it has to be read back
        // before url() can name it.
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(listener_, 8);
        // Started last, because the new thread uses the listening socket and the other members at
        // once.
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~HttpFileServer() {
        // The flag goes first so that sending loops end at their next slice; the shutdown then
        // wakes the thread blocked in accept, which returns on the error.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        // Only the accepting thread adds to connections_, so the list may be walked once that
        // thread has ended.
        acceptor_.join();
        for (auto& t : connections_)
            t.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    // The first byte asked for by each request (0 without a Range header).
    std::vector<long> rangeStarts() {
        std::lock_guard lock(mutex_);
        return ranges_;
    }

private:
    void acceptLoop() {
        while (!stopping_) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }
    void serve(int fd) {
        std::string request;
        char buffer[4096];
        // A request may arrive in pieces, so bytes are gathered up to the blank line that ends the
        // headers.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            request.append(buffer, static_cast<std::size_t>(n));
        }
        // The space after the name makes the match exact: a longer path that merely begins with
        // the file's name gets the 404.
        const bool known = request.rfind("GET /" + file_.filename().string() + " ", 0) == 0;
        long start = 0;
        const auto range = request.find("Range: bytes=");
        // 13 is the length of "Range: bytes=", and atol stops at the dash, so "bytes=32768-" gives
        // 32768.
        if (range != std::string::npos) start = std::atol(request.c_str() + range + 13);
        {
            std::lock_guard lock(mutex_);
            if (known) ranges_.push_back(start);
        }
        const std::string length =
            options_.sendLength ? "Content-Length: " + std::to_string(body_.size() - start) + "\r\n" : "";
        std::string head;
        if (!known) {
            head = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        } else if (start > 0) {
            // Only the total can be falsified; the last position still comes from the real body.
            // With 100000 bytes and a start of 32768 the honest header reads "bytes
            // 32768-99999/100000".
            const long total = options_.announcedTotal >= 0 ? options_.announcedTotal : long(body_.size());
            head = "HTTP/1.1 206 Partial Content\r\n" + length + "Content-Range: bytes " +
                   std::to_string(start) + "-" + std::to_string(body_.size() - 1) + "/" +
                   std::to_string(total) + "\r\nConnection: close\r\n\r\n";
        } else {
            head = "HTTP/1.1 200 OK\r\n" + length + "Connection: close\r\n\r\n";
        }
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        if (known) {
            for (std::size_t at = static_cast<std::size_t>(start); at < body_.size() && !stopping_;
                 at += 16384) {
                const std::size_t n = std::min<std::size_t>(16384, body_.size() - at);
                // A client that pauses by hanging up must not kill the test with SIGPIPE; the
                // failed send just ends the loop.
                if (::send(fd, body_.data() + at, n, MSG_NOSIGNAL) < 0) break;
                std::this_thread::sleep_for(options_.pause);
            }
        }
        ::close(fd);
    }

    std::filesystem::path file_;
    Options options_;
    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    std::mutex mutex_;
    std::vector<long> ranges_;
};

} // namespace sorvane::testing
