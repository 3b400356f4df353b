#pragma once
// Mutes the default output while a dictation records, but only when another program is playing and the
// user has not muted it already; unmutes only what it muted itself. Its one piece of state is a flag
// in the preference store, so a mute left behind by a crashed run can be undone at the next launch.

#include "core/media/OutputDevice.h"
#include "core/settings/KeyValueStore.h"

namespace sorvane::core {

class MediaMuter {
public:
    static constexpr const char* flagKey = "mediaMutedBySorvane";

    MediaMuter(OutputDevice& output, KeyValueStore& defaults) : output_(output), defaults_(defaults) {}

    // Mutes for a dictation if something else is playing and the output is audible.
    void begin();
    // Undoes a mute made by begin(); harmless when nothing was muted.
    void end();

private:
    OutputDevice& output_;
    KeyValueStore& defaults_;
};

} // namespace sorvane::core
