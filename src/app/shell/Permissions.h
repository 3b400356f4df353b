#pragma once
// The three permissions as the pages and scripted runs see them: their states now, a request made the
// way the desktop allows (the sound settings for the microphone, turning accessibility on, how to join
// the "input" group for input monitoring), the one-line summary, and the check mode that
// SORVANE_PERMISSIONS starts instead of the application.

#include "core/permissions/Permission.h"
#include "platform/SystemAccess.h"

#include <QString>
#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

namespace sorvane::app {

class Permissions {
public:
    // The access object must outlive this.
    explicit Permissions(platform::SystemAccess& access) : access_(access) {}

    core::PermissionState state(core::Permission permission) const { return access_.state(permission); }
    core::PermissionMap states() const;
    // "microphone=granted accessibility=denied inputMonitoring=denied".
    std::string summary() const { return core::Permissions::summary(states()); }

    // Asks for the permission (nothing when it is granted) and gives its state afterwards. Main thread.
    QCoro::Task<core::PermissionState> request(core::Permission permission);

    // Shows a text to the user (how to join the "input" group); without it the text goes to the log.
    std::function<void(const QString&)> showHelp;

private:
    platform::SystemAccess& access_;
};

namespace PermissionsCheck {

// The value of SORVANE_PERMISSIONS, or none.
std::optional<std::string> mode();

struct Timing {
    std::chrono::milliseconds interval{1000}; // between polls
    int polls = 600;                          // the first poll and at most this many − 1 more
};

// Prints "[permissions] " and the summary; with the mode "request", requests every permission that is
// not granted and polls until all are (status 0) or the polls run out (status 1). Gives the exit status.
QCoro::Task<int> run(std::string mode, Permissions& permissions, std::ostream& out, Timing timing = {});

} // namespace PermissionsCheck

} // namespace sorvane::app
