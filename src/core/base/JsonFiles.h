#pragma once
// The JSON documents the application keeps in its data folder (rules, learned corrections, history):
// the pretty-printed form with sorted keys, a strict reader, and loading that sets a damaged file
// aside and tells the store what it found.

#include "core/base/DataFiles.h"

#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sorvane::core {

// A document that is not the JSON form it should be.
class DecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace sorvane::core

namespace sorvane::core::JsonFiles {

// The document pretty-printed: two-blank indentation, keys in sorted order, " : " between key and
// value, forward slashes escaped as "\/", other text kept as UTF-8 (invalid bytes become U+FFFD).
std::string prettyPrinted(const nlohmann::json& value);
// Appends text as a JSON string, escaped as prettyPrinted escapes it.
void appendQuoted(std::string& out, std::string_view text);

// The one JSON document that is the whole text (nothing but white space after it, no NUL byte);
// throws DecodingError otherwise.
nlohmann::json parse(std::string_view text);
// Throws DecodingError when the text holds a NUL byte: nlohmann's reader stops there as if the text
// ended, and JSON text never holds one.
void rejectNul(std::string_view text);

// What loading a stored document found.
struct LoadReport {
    enum class State {
        loaded,     // the file was read and decoded
        missing,    // no file: empty data
        setAside,   // the file did not decode and was moved to keptAs
        unreadable, // something is there that cannot be read (or moved aside): it must not be replaced
    };
    State state = State::missing;
    std::filesystem::path keptAs;
    std::string reason; // why it did not decode, or could not be read

    // Whether saving may replace what is at the path.
    bool mayReplace() const { return state != State::unreadable; }
};

// Why a file past a size limit is not read: "it is larger than 32 MB".
std::string largerThan(std::uintmax_t maxBytes);

// The pieces of a file being read, in order; an empty one at its end.
using Pieces = std::function<std::string_view()>;

// What a file holds, decoded by decode(pieces) (which throws a DecodingError) while it is read, so a
// large file is never held whole. First removes what interrupted saves left behind. A missing file gives
// empty data; a file that does not decode is set aside (never overwritten) and gives empty data; a file
// that cannot be read, or is larger than maxBytes, gives empty data and a report that forbids replacing
// it.
template <typename T, typename Decode>
T decodeOrSetAside(const std::filesystem::path& file, LoadReport& report,
                   std::optional<std::uintmax_t> maxBytes, const Decode& decode) {
    DataFiles::removeStaleTemporaries(file);
    const auto unreadable = [&](const std::filesystem::filesystem_error& e) {
        // Nothing there (or a folder on the way is a file): nothing a save could lose.
        const bool missing =
            e.code() == std::errc::no_such_file_or_directory || e.code() == std::errc::not_a_directory;
        report = {missing ? LoadReport::State::missing : LoadReport::State::unreadable,
                  {},
                  e.code() == std::errc::file_too_large && maxBytes ? largerThan(*maxBytes)
                                                                    : e.code().message()};
        return T();
    };
    std::optional<DataFiles::Reader> reader;
    try {
        reader.emplace(file, maxBytes);
        T value = decode(Pieces([&] { return reader->next(); }));
        report = {LoadReport::State::loaded, {}, {}};
        return value;
    } catch (const std::filesystem::filesystem_error& e) {
        return unreadable(e);
    } catch (const DecodingError& e) {
        reader.reset();
        // A damaged file that cannot be moved aside must not be replaced either.
        if (const auto keptAs = DataFiles::setAside(file))
            report = {LoadReport::State::setAside, *keptAs, e.what()};
        else
            report = {
                LoadReport::State::unreadable, {}, std::string("it could not be set aside: ") + e.what()};
        return {};
    }
}

// The same with the whole text decoded by T::decode.
template <typename T>
T loadOrSetAside(const std::filesystem::path& file, LoadReport& report,
                 std::optional<std::uintmax_t> maxBytes = std::nullopt) {
    return decodeOrSetAside<T>(file, report, maxBytes, [](const Pieces& pieces) {
        std::string text;
        for (auto piece = pieces(); !piece.empty(); piece = pieces())
            text.append(piece);
        return T::decode(text);
    });
}

} // namespace sorvane::core::JsonFiles
