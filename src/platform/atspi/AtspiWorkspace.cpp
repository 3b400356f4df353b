#include "platform/atspi/AtspiWorkspace.h"

#include "core/apps/DesktopEntries.h"
#include "platform/atspi/AtspiTree.h"

#include <fstream>
#include <iterator>
#include <string_view>
#include <unistd.h>

namespace sorvane::platform {

using namespace atspi;

namespace {

namespace fs = std::filesystem;

// Programs remembered at most.
constexpr std::size_t maxKnown = 64;

// The file names of the programs a process runs: its executable, then the first word of its command
// line (an interpreted program's own name; also readable where the executable's link is not).
std::vector<std::string> programsOf(std::int64_t pid) {
    std::vector<std::string> out;
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    std::error_code error;
    std::string exe = fs::read_symlink(proc / "exe", error).filename().string();
    // A program replaced on disk (an upgrade) while it runs.
    if (constexpr std::string_view deleted = " (deleted)"; exe.ends_with(deleted))
        exe.resize(exe.size() - deleted.size());
    if (!error && !exe.empty()) out.push_back(exe);
    std::ifstream cmdline(proc / "cmdline", std::ios::binary);
    std::string first;
    std::getline(cmdline, first, '\0');
    if (const std::string name = fs::path(first).filename().string();
        !name.empty() && (out.empty() || out[0] != name))
        out.push_back(name);
    return out;
}

struct BusProgram {
    std::int64_t pid = 0;
    std::string name; // the name the program gives its application element
};

// The process behind a program's application element: the unix process id of its connection to the
// accessibility bus (GetConnectionUnixProcessID) and its name. None when the bus does not say.
std::optional<BusProgram> busProgram(AtspiAccessible* application) {
    Error pidError;
    const auto pid = static_cast<std::int64_t>(atspi_accessible_get_process_id(application, &pidError));
    if (pidError || pid <= 0) return std::nullopt;
    Error nameError;
    std::unique_ptr<gchar, GFree> name(atspi_accessible_get_name(application, &nameError));
    return BusProgram{pid, !nameError && name ? name.get() : ""};
}

} // namespace

AtspiWorkspace::AtspiWorkspace(std::unique_ptr<Workspace> windows, std::unique_ptr<Workspace> others,
                               std::vector<std::filesystem::path> folders)
    : windows_(std::move(windows)), others_(std::move(others)),
      folders_(folders.empty() ? core::DesktopEntries::applicationFolders() : std::move(folders)) {
    // 0: connected now; 1: already connected by someone else in this process.
    available_ = atspi_init() <= 1;
}

AtspiWorkspace::~AtspiWorkspace() = default;

std::optional<FrontmostApplication> AtspiWorkspace::frontmost() {
    if (windows_)
        if (auto front = windows_->frontmost()) return front;
    if (auto front = onTheBus()) return front;
    return others_ ? others_->frontmost() : std::nullopt;
}

std::optional<FrontmostApplication> AtspiWorkspace::onTheBus() {
    if (!available_) return std::nullopt;
    Ref<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop) return std::nullopt;
    const auto self = static_cast<std::int64_t>(::getpid());
    Error error;
    const gint count = atspi_accessible_get_child_count(desktop.get(), &error);
    if (error) return std::nullopt;
    // A program whose window is active but shows no focused element counts when no other program does.
    std::optional<BusProgram> activeOnly;
    for (gint i = 0; i < count; ++i) {
        Error childError;
        Ref<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop.get(), i, &childError));
        if (childError || !application) continue;
        const auto program = busProgram(application.get());
        // Our own tree is answered by this very thread; our windows are X windows anyway.
        if (!program || program->pid == self || !hasActiveWindow(application.get())) continue;
        const auto focus = focusIn(application.get());
        if (!focus) {
            if (!activeOnly) activeOnly = program;
            continue;
        }
        // The focused element's own program (an element another process embeds answers for that
        // process), as the bus knows its connection.
        Error ownerError;
        Ref<AtspiAccessible> owner(atspi_accessible_get_application(focus.get(), &ownerError));
        BusProgram focused = *program;
        if (owner && !ownerError)
            if (auto other = busProgram(owner.get()); other && other->pid != self) focused = *other;
        return describe(focused.pid, focused.name);
    }
    if (activeOnly) return describe(activeOnly->pid, activeOnly->name);
    return std::nullopt;
}

FrontmostApplication AtspiWorkspace::describe(std::int64_t pid, const std::string& busName) {
    const auto key = std::make_pair(pid, busName);
    if (const auto it = known_.find(key); it != known_.end()) return it->second;
    FrontmostApplication app;
    app.pid = pid;
    const auto programs = programsOf(pid);
    for (const auto& program : programs)
        if (auto id = core::DesktopEntries::idForProgram(folders_, program)) {
            app.appId = std::move(*id);
            break;
        }
    if (app.appId.empty()) app.appId = !busName.empty() ? busName : programs.empty() ? "" : programs.back();
    std::vector<std::string> ids{app.appId};
    if (!busName.empty()) ids.push_back(busName);
    ids.insert(ids.end(), programs.begin(), programs.end());
    app.name = core::DesktopEntries::readableName(folders_, ids, "", core::DesktopEntries::userLocale());
    if (!app.name && !busName.empty()) app.name = busName;
    if (!app.name && !app.appId.empty()) app.name = app.appId;
    if (known_.size() >= maxKnown) known_.clear(); // processes come and go over a long run
    known_.emplace(key, app);
    return app;
}

} // namespace sorvane::platform
