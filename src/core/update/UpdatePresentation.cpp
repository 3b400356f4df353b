/*
 * Turns the update cycle's state, the running version, the edition and the last check's outcome
 * into finished texts and actions. The constructor does this in one pass: the offline edition
 * returns early, any other edition goes through the case for its state. A field that a case leaves
 * alone keeps its default from the class, so an action that is not set means a disabled item or no
 * button.
 */
#include "core/update/UpdatePresentation.h"

namespace sorvane::core {

namespace {
constexpr std::string_view separator = " \u00B7 "; // blank, middle dot, blank
constexpr std::string_view ellipsis = "\u2026";

std::string join(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const auto part : parts)
        out += part;
    return out;
}
} // namespace

std::string UpdateState::description() const {
    // In the order of Kind.
    static constexpr std::string_view names[] = {"downloading", "ready",    "idle",
                                                 "checking",    "upToDate", "failed"};
    // The enumerator's value is the index (ready is 1), so a change to Kind needs the same change
    // in this list, or names shift or the read runs past its end.
    const std::string_view name = names[static_cast<int>(kind_)];
    if (kind_ == Kind::downloading || kind_ == Kind::ready) return join({name, "(", version_, ")"});
    return std::string(name);
}

UpdatePresentation::UpdatePresentation(const UpdateState& state, std::string_view currentVersion,
                                       Edition edition, LastCheck lastCheck) {
    const std::string checkTitle = join({"Check for Updates", ellipsis});
    const std::string_view c = currentVersion;
    // Holds for all states but ready, which replaces it with the update's version.
    whatsNewVersion = std::string(c);

    // Decided before the state is looked at, so both actions stay empty and showsUpdateRows stays
    // false.
    if (edition == Edition::offline) {
        menuTitle = checkTitle;
        versionRow = join({"Offline edition", separator, "download new versions from ", productWebsiteHost});
        return;
    }

    showsUpdateRows = true;
    const std::string_view v = state.version();
    switch (state.kind()) {
    case UpdateState::Kind::idle: {
        // Stays empty for LastCheck::none, which gives "Sorvane 1.4.2" without a separator; after
        // a failed check the row ends in "Couldn't check".
        std::string_view suffix;
        if (lastCheck == LastCheck::upToDate) suffix = "Up to date";
        if (lastCheck == LastCheck::failed) suffix = "Couldn't check";
        menuTitle = checkTitle;
        menuAction = Action::check;
        versionRow = suffix.empty() ? join({"Sorvane ", c}) : join({"Sorvane ", c, separator, suffix});
        versionAction = Action::check;
        break;
    }
    case UpdateState::Kind::checking:
        menuTitle = join({"Checking for Updates", ellipsis});
        versionRow = join({"Sorvane ", c, separator, "Checking", ellipsis});
        break;
    // Same title as idle but without an action, so it appears disabled during the download.
    case UpdateState::Kind::downloading:
        menuTitle = checkTitle;
        versionRow = join({"Downloading ", v, ellipsis});
        break;
    case UpdateState::Kind::ready:
        menuTitle = join({"Restart to Update to ", v});
        menuAction = Action::restart;
        versionRow = join({"Version ", v, " is ready"});
        versionAction = Action::restart;
        showsDot = true;
        whatsNewVersion = std::string(v);
        break;
    case UpdateState::Kind::upToDate:
        menuTitle = "Sorvane is up to date";
        menuAction = Action::check;
        versionRow = join({"Sorvane ", c, separator, "Up to date"});
        versionAction = Action::check;
        break;
    case UpdateState::Kind::failed:
        menuTitle = "Couldn't check. Try Again";
        menuAction = Action::check;
        versionRow = join({"Sorvane ", c, separator, "Couldn't check"});
        versionAction = Action::check;
        break;
    }
}

} // namespace sorvane::core
