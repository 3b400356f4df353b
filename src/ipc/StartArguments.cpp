/*
 * Packs an argument list into NUL-terminated strings and unpacks it again, from memory or from a
 * descriptor read to its end.
 */
#include "ipc/StartArguments.h"

#include <cerrno>
#include <unistd.h>

namespace sorvane::ipc {

std::string StartArguments::encode(const std::vector<std::string>& args) {
    std::string out;
    for (const auto& arg : args) {
        // A NUL inside an argument would make decode split it in two.
        if (arg.find('\0') != std::string::npos)
            throw std::invalid_argument("a start argument holds a NUL byte");
        out += arg;
        out += '\0';
    }
    return out;
}

std::optional<std::vector<std::string>> StartArguments::decode(const std::string& bytes) {
    // Empty input is a valid empty list, while a missing final NUL means the last argument was cut
    // short.
    if (!bytes.empty() && bytes.back() != '\0') return std::nullopt;
    std::vector<std::string> args;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find('\0', at);
        args.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return args;
}

std::optional<std::vector<std::string>> StartArguments::read(int descriptor) {
    std::string bytes;
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(descriptor, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // The size is checked before appending, so bytes never exceeds maxBytes.
        if (n < 0 || bytes.size() + std::size_t(n) > maxBytes) {
            ::close(descriptor);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, std::size_t(n));
    }
    ::close(descriptor);
    return decode(bytes);
}

} // namespace sorvane::ipc
