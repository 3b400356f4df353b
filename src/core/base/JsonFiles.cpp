#include "core/base/JsonFiles.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <system_error>
#include <unicode/utf8.h>
#include <unistd.h>

namespace sorvane::core::JsonFiles {

namespace {

void appendEscaped(std::string& out, std::string_view text) {
    out += '"';
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD for a byte that is not UTF-8
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                out += buffer;
            } else {
                out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            }
        }
    }
    out += '"';
}

void appendValue(std::string& out, const nlohmann::json& value, int depth) {
    const std::string indent(static_cast<std::size_t>(depth + 1) * 2, ' ');
    const std::string closing(static_cast<std::size_t>(depth) * 2, ' ');
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        if (value.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        bool first = true;
        for (const auto& [key, item] : value.items()) { // nlohmann's object keeps keys sorted
            if (!first) out += ",\n";
            first = false;
            out += indent;
            appendEscaped(out, key);
            out += " : ";
            appendValue(out, item, depth + 1);
        }
        out += '\n' + closing + '}';
        return;
    }
    case nlohmann::json::value_t::array: {
        if (value.empty()) {
            out += "[]";
            return;
        }
        out += "[\n";
        bool first = true;
        for (const auto& item : value) {
            if (!first) out += ",\n";
            first = false;
            out += indent;
            appendValue(out, item, depth + 1);
        }
        out += '\n' + closing + ']';
        return;
    }
    case nlohmann::json::value_t::string:
        appendEscaped(out, value.get_ref<const std::string&>());
        return;
    default:
        out += value.dump(); // numbers (shortest round-trip form), booleans, null
        return;
    }
}

[[noreturn]] void fail(const char* what, const std::filesystem::path& file, int error) {
    throw std::filesystem::filesystem_error(what, file, std::error_code(error, std::generic_category()));
}

} // namespace

std::string prettyPrinted(const nlohmann::json& value) {
    std::string out;
    appendValue(out, value, 0);
    return out;
}

std::string readOrThrow(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("couldn't read", file, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        fail("couldn't read", file, error);
    }
    std::string contents;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            fail("couldn't read", file, error);
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return contents;
}

std::optional<std::string> read(const std::filesystem::path& file) {
    try {
        return readOrThrow(file);
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
}

void writeAtomically(const std::filesystem::path& file, std::string_view contents) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::filesystem::filesystem_error("couldn't create the folder", folder, ec);

    std::string pattern = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) fail("couldn't create a temporary file", file, errno);
    const std::filesystem::path temporary = pattern;
    auto abandon = [&](const char* what, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        fail(what, file, error);
    };

    // Keep the permissions of the file being replaced; a new file is readable by its owner only.
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);

    std::size_t written = 0;
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("couldn't write", errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) abandon("couldn't write", errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail("couldn't write", file, error);
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail("couldn't replace", file, error);
    }
}

std::filesystem::path corruptName(const std::filesystem::path& file, long long unixSeconds) {
    std::filesystem::path renamed = file;
    renamed += ".corrupt-" + std::to_string(unixSeconds);
    return renamed;
}

void setAside(const std::filesystem::path& file) {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::error_code ignored;
    std::filesystem::rename(file, corruptName(file, static_cast<long long>(now)), ignored);
}

} // namespace sorvane::core::JsonFiles
