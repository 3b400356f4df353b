#pragma once
// The corrections learned from the user's own edits, and the pairs the user deleted, which are never
// learned again. Learned corrections act as extra dictionary entries after the user's own.

#include "core/base/Date.h"
#include "core/base/JsonFiles.h"
#include "core/base/Uuid.h"
#include "core/rules/Corrections.h"
#include "core/rules/DictionaryEntry.h"

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::core {

struct LearnedCorrections {
    struct Entry {
        Uuid id = Uuid::random();
        std::string heard;   // UTF-8
        std::string written; // UTF-8
        Date date;

        bool operator==(const Entry&) const = default;
        // {"date", "heard", "id", "written"}.
        nlohmann::json toJson() const;
        static Entry fromJson(const nlohmann::json& json);
    };

    enum class Source { otherApp, sorvane };

    std::vector<Entry> entries;      // oldest first
    std::set<std::string> forgotten; // lower-cased heard, " → ", written

    bool operator==(const LearnedCorrections&) const = default;

    // The forgotten-pair form of a correction.
    static std::string forgottenKey(std::string_view heard, std::string_view written);

    // Records the fix (replacing any entry for the same heard words, ignoring case) and gives the new
    // entry; none when the user deleted this pair before.
    std::optional<Entry> record(const CorrectionFix& fix, Source source, Date date);
    // Deletes the entry with the id and remembers its pair as forgotten; an unknown id changes nothing.
    void remove(const Uuid& id);
    // The entries as dictionary entries: same id, word = written, soundsLike = [heard].
    std::vector<DictionaryEntry> asDictionary() const;

    // {"entries", "forgotten"}; every key required with its type, else RulesDecodingError.
    nlohmann::json toJson() const;
    static LearnedCorrections fromJson(const nlohmann::json& json);
    // The file's text, pretty-printed with sorted keys.
    std::string encoded() const;
    // Decodes a file's text; throws RulesDecodingError when it is not the JSON form.
    static LearnedCorrections decode(std::string_view text);

    // The largest file of learned corrections read (far above what years of corrections make): a
    // larger one is refused as unreadable, and left as it is, instead of taking the memory and seconds
    // it would to decode.
    static constexpr std::uintmax_t maxFileBytes = std::uintmax_t(32) << 20;

    // The corrections in file, or empty ones: a missing or unreadable (or too large) file gives empty
    // corrections; an undecodable one is moved aside under its name + ".corrupt-" + Unix seconds.
    static LearnedCorrections load(const std::filesystem::path& file);
    // The same, saying what it found (a store must not replace a file it could not read).
    static LearnedCorrections load(const std::filesystem::path& file, JsonFiles::LoadReport& report);
    // The corrections in file; throws std::filesystem::filesystem_error when it cannot be read (or is
    // larger than maxFileBytes) and
    // RulesDecodingError when it does not decode. Nothing is moved.
    static LearnedCorrections read(const std::filesystem::path& file);
    // Writes atomically (DataFiles::writeAtomically: 0600, through a symbolic link, missing folders
    // created 0700); throws std::filesystem::filesystem_error.
    void save(const std::filesystem::path& file) const;
};

} // namespace sorvane::core
