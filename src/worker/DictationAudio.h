#pragma once
// The audio of one dictation as it arrives in frames of any size: whole 16-bit samples (a sample split
// between two frames is joined), and nothing beyond the limit, which is announced once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sorvane::worker {

class DictationAudio {
public:
    explicit DictationAudio(std::size_t maxSamples) : maxSamples_(maxSamples) {}

    struct Accepted {
        std::vector<std::int16_t> samples; // the samples to decode (may be empty)
        bool limitReachedNow = false; // true exactly once per dictation, when audio first passes the limit
    };

    // Starts a new dictation.
    void reset();
    Accepted accept(std::span<const std::uint8_t> payload);
    std::size_t samples() const { return samples_; }

private:
    std::size_t maxSamples_;
    std::size_t samples_ = 0;
    bool limitAnnounced_ = false;
    std::optional<std::uint8_t> oddByte_;
};

} // namespace sorvane::worker
