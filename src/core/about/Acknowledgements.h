#pragma once
// The credits and the licences of other makers' software shown in the About and acknowledgements
// views, read from the JSON resource "acknowledgements.json".

#include <filesystem>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::core {

// A file that cannot be read or does not decode; the message says which and why.
class AcknowledgementsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Acknowledgements {
    // Where a credit applies: the application itself or the product website.
    enum class Scope { app, website };

    struct Library {
        std::string name; // identifies the library
        std::optional<std::string> version;
        std::string licence;             // licence name, e.g. MIT
        std::string url;                 // project page
        std::optional<std::string> text; // key of the full licence text in `texts`
        bool operator==(const Library&) const = default;
    };

    struct Credit {
        std::string name; // identifies the credit
        std::string by;
        std::string licence;
        std::string url;
        std::string note;
        Scope scope = Scope::app;
        bool operator==(const Credit&) const = default;
    };

    std::vector<Library> libraries;           // in display order
    std::vector<Credit> credits;              // in display order
    std::map<std::string, std::string> texts; // full licence texts by key

    static constexpr std::string_view resourceName = "acknowledgements.json";

    // Decodes the JSON form ("libraries", "credits", "texts" all required); throws AcknowledgementsError
    // when a required key is missing or a value has the wrong type.
    static Acknowledgements decode(const nlohmann::json& json);
    // Reads and decodes a file; throws AcknowledgementsError for a read or decode error.
    static Acknowledgements load(const std::filesystem::path& file);

    // The credits of one scope, in file order.
    std::vector<Credit> creditsFor(Scope scope) const;
    // The licence text under the key, or none.
    std::optional<std::string> text(std::string_view key) const;

    bool operator==(const Acknowledgements&) const = default;
};

} // namespace sorvane::core
