#pragma once
// Sounds on PulseAudio: each "<name>.wav" of a folder is read once, uploaded to the server's sample cache
// as "sorvane-<name>", and played from there as an event sound (the desktop's event volume applies). The
// upload happens on first use and again after the server restarted; nothing waits for the server.

#include "platform/SoundPlayer.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sorvane::platform {

class PulseConnection;

class PulseSoundPlayer : public SoundPlayer {
public:
    explicit PulseSoundPlayer(std::filesystem::path folder);
    ~PulseSoundPlayer() override;

    void play(const std::string& name) override;

    // What the server's sample cache holds of ours, by name (for tests and diagnostics).
    static std::string sampleName(const std::string& name) { return "sorvane-" + name; }

    // The names cached on the current server; shared with uploads in flight on the server's thread.
    struct Samples;

private:
    // The sound's 16-bit mono PCM at its own rate, read on first use; none when it cannot be read.
    const std::vector<std::int16_t>* pcm(const std::string& name, std::uint32_t& rate);

    std::filesystem::path folder_;
    struct Loaded {
        std::vector<std::int16_t> pcm;
        std::uint32_t rate = 0;
        bool ok = false;
    };
    std::map<std::string, Loaded> loaded_;
    std::shared_ptr<PulseConnection> connection_;
    std::shared_ptr<Samples> samples_;
};

} // namespace sorvane::platform
