#pragma once
// The platform-free side of updating: where the update cycle stands, the outcome of the last check,
// and the texts and actions the menu and the About page show for them.

#include "core/about/Edition.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvane::core {

// Where the update cycle stands. downloading and ready carry the version of the update.
class UpdateState {
public:
    enum class Kind { downloading, ready, idle, checking, upToDate, failed };

    static UpdateState downloading(std::string version) { return {Kind::downloading, std::move(version)}; }
    static UpdateState ready(std::string version) { return {Kind::ready, std::move(version)}; }
    static UpdateState idle() { return {Kind::idle, {}}; }
    static UpdateState checking() { return {Kind::checking, {}}; }
    static UpdateState upToDate() { return {Kind::upToDate, {}}; }
    static UpdateState failed() { return {Kind::failed, {}}; }

    Kind kind() const { return kind_; }
    // The update's version for downloading and ready; empty otherwise.
    const std::string& version() const { return version_; }

    // The case name, then the version in parentheses when there is one: "ready(1.5.0)", "idle".
    std::string description() const;

    // Equal when case and version are equal.
    bool operator==(const UpdateState&) const = default;

private:
    UpdateState(Kind kind, std::string version) : kind_(kind), version_(std::move(version)) {}
    Kind kind_;
    std::string version_;
};

// The outcome of the most recent completed check.
enum class LastCheck { none, upToDate, failed };

// The product website's host, named in the offline edition's version row.
inline constexpr std::string_view productWebsiteHost = "sorvane.app";

// What the menu's update item and the About page's version row show.
struct UpdatePresentation {
    enum class Action { check, restart };

    std::string menuTitle;
    std::optional<Action> menuAction; // none: the item is disabled
    std::string versionRow;
    std::optional<Action> versionAction; // none: no button beside the row
    bool showsDot = false;               // "update ready" badge
    bool showsUpdateRows = false;
    std::string whatsNewVersion; // whose changes the About page lists

    UpdatePresentation(const UpdateState& state, std::string_view currentVersion, Edition edition,
                       LastCheck lastCheck);

    bool operator==(const UpdatePresentation&) const = default;
};

} // namespace sorvane::core
