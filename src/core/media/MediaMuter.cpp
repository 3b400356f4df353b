#include "core/media/MediaMuter.h"

namespace sorvane::core {

void MediaMuter::begin() {
    if (defaults_.boolean(flagKey)) return; // an earlier mute is still in force
    if (output_.isPlaying() && !output_.isMuted()) {
        output_.setMuted(true);
        // Stored even when the device refused: the flag follows the intent.
        defaults_.setValue(flagKey, true);
    }
}

void MediaMuter::end() {
    if (!defaults_.boolean(flagKey)) return;
    defaults_.setValue(flagKey, false);
    if (output_.isMuted()) output_.setMuted(false);
}

} // namespace sorvane::core
