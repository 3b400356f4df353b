#pragma once
// Short interface sounds — the start ("tink") and the stop ("pop") of a dictation — played through the
// audio server. play() returns at once: the server plays the sound while the caller goes on recording.

#include <string>

namespace sorvane::platform {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays the named sound once; nothing happens when it or the audio server is missing.
    virtual void play(const std::string& name) = 0;
};

} // namespace sorvane::platform
