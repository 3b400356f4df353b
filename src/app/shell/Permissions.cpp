/*
 * Answers permission questions through the access object, asking it on each call and keeping no
 * state here. request() opens the way to a grant and returns the state right after, without
 * waiting for the user to act. PermissionsCheck::run() therefore makes its requests first and then
 * polls until everything is granted or the polls run out.
 */
#include "app/shell/Permissions.h"

#include "platform/Log.h"

#include <QTimer>
#include <cstdlib>
#include <ostream>
#include <qcoro/qcorotimer.h>

namespace sorvane::app {

using core::Permission;
using core::PermissionState;

core::PermissionMap Permissions::states() const {
    core::PermissionMap map;
    for (const auto p : core::Permissions::allCases)
        map[p] = state(p);
    return map;
}

QCoro::Task<PermissionState> Permissions::request(Permission permission) {
    if (state(permission) != PermissionState::granted) {
        switch (permission) {
        case Permission::microphone:
            // Nothing to prompt for: the microphone is there or not. The user may pick or unmute one.
            if (!access_.openSoundSettings())
                platform::systemLog("Sorvane: no sound settings program to open for the microphone");
            break;
        case Permission::accessibility:
            access_.enableAccessibility();
            break;
        case Permission::inputMonitoring:
            if (showHelp)
                showHelp(QString::fromUtf8(platform::inputGroupHelp));
            else
                platform::systemLog(QStringLiteral("Sorvane: ") +
                                    QString::fromUtf8(platform::inputGroupHelp));
            break;
        }
    }
    co_return state(permission);
}

std::optional<std::string> PermissionsCheck::mode() {
    const char* value = std::getenv("SORVANE_PERMISSIONS");
    // A variable that is set but empty still gives a mode, an empty one, for which run() prints
    // the summary once and returns 0.
    if (!value) return std::nullopt;
    return std::string(value);
}

QCoro::Task<int> PermissionsCheck::run(std::string mode, Permissions& permissions, std::ostream& out,
                                       Timing timing) {
    out << "[permissions] " << permissions.summary() << std::endl;
    if (mode != "request") co_return 0;

    for (const auto p : core::Permissions::allCases) {
        if (permissions.state(p) == PermissionState::granted) continue;
        out << "[permissions] requesting " << core::Permissions::rawValue(p) << std::endl;
        co_await permissions.request(p);
    }

    // Empty at first, so the first poll prints even if nothing has changed since the opening
    // summary; later polls print when the summary differs.
    std::optional<std::string> printed;
    for (int poll = 0; poll < timing.polls; ++poll) {
        const auto states = permissions.states();
        const std::string summary = core::Permissions::summary(states);
        if (summary != printed) {
            out << "[permissions] " << summary << std::endl;
            printed = summary;
        }
        bool all = true;
        for (const auto& [p, s] : states)
            all = all && s == PermissionState::granted;
        if (all) co_return 0;
        // The wait also follows the last poll, so the defaults give up after 600 polls and 600
        // waits of a second, about ten minutes. A grant during that last wait is not seen.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(timing.interval);
        co_await timer; // awaits the named timer, never a temporary
    }
    co_return 1;
}

} // namespace sorvane::app
