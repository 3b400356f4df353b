#pragma once
// The loudness (dB) of each whole 10 ms frame of a growing buffer of audio, measured once when the frame
// is complete: the Whisper recogniser looks for a pause after every piece of audio that arrives, and this
// keeps that look to the new frames instead of a pass over every sample held.

#include <cstddef>
#include <span>
#include <vector>

namespace sorvane::worker {

class FrameLevels {
public:
    static constexpr std::size_t frameSamples = 160; // 10 ms at 16 kHz

    static float levelOf(std::span<const float, frameSamples> frame);

    // Measures the frames of audio (the whole buffer, grown since the last call) not measured yet.
    void update(std::span<const float> audio);
    // The buffer lost its first samples: a whole number of frames keeps the rest, anything else starts over.
    void drop(std::size_t samples);
    void clear() { levels_.clear(); }
    std::span<const float> levels() const { return levels_; }

private:
    std::vector<float> levels_;
};

} // namespace sorvane::worker
