#pragma once
// How a worker process receives its start arguments: on an inherited descriptor rather than on its
// command line, which every local user can read through /proc and ps (the model address may carry
// credentials). The descriptor holds each argument followed by a NUL byte, as a command line would.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvane::ipc::StartArguments {

// The descriptor the worker finds its arguments on (its channel is 3).
inline constexpr int fd = 4;
// More is no start contract's and only a broken or hostile sender's.
inline constexpr std::size_t maxBytes = 1 << 20;

// Each argument followed by NUL; throws std::invalid_argument when one holds a NUL itself.
std::string encode(const std::vector<std::string>& args);
// The arguments of `bytes`; none when they do not end with NUL.
std::optional<std::vector<std::string>> decode(const std::string& bytes);
// Reads `descriptor` to its end, closes it and decodes it; none when it is not open, cannot be read, is
// larger than maxBytes or does not decode.
std::optional<std::vector<std::string>> read(int descriptor = fd);

} // namespace sorvane::ipc::StartArguments
