/*
 * Reads and sets the default sink's mute through the shared connection, looking up the sink's name
 * first and then addressing it by that name; without a server or a default sink the questions
 * answer false.
 */
#include "platform/pulse/SystemOutput.h"

#include "platform/Log.h"
#include "platform/pulse/PulseConnection.h"

#include <QtGlobal>
#include <unistd.h>

namespace sorvane::platform {

namespace {

std::optional<std::string> defaultSink(PulseConnection& c) {
    const auto info = c.serverInfo();
    if (!info || info->defaultSinkName.empty()) return std::nullopt;
    return info->defaultSinkName;
}

} // namespace

bool SystemOutput::isMuted() {
    const auto c = PulseConnection::shared();
    if (!c) return false;
    const auto sink = defaultSink(*c);
    if (!sink) return false;
    return c->sinkMuted(*sink).value_or(false);
}

bool SystemOutput::isPlaying() {
    const auto c = PulseConnection::shared();
    if (!c) return false;
    const long self = static_cast<long>(::getpid());
    // Covers the streams of all sinks. A stream without a process id is skipped, since it cannot
    // be told from our own.
    for (const auto& input : c->sinkInputs())
        if (!input.corked && input.processId && *input.processId != self) return true;
    return false;
}

void SystemOutput::setMuted(bool muted) {
    const auto c = PulseConnection::shared();
    // Stays in place when there is no connection, so that case is logged like the server's own
    // errors.
    int status = PA_ERR_CONNECTIONREFUSED;
    if (c) {
        const auto sink = defaultSink(*c);
        status = sink ? c->setSinkMuted(*sink, muted) : PA_ERR_NOENTITY;
    }
    if (status != 0)
        systemLog(
            QString("Sorvane: could not %1 the output (%2)").arg(muted ? "mute" : "unmute").arg(status));
}

} // namespace sorvane::platform
