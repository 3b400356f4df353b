/*
 * Holds one loudness value per whole frame of a growing buffer, index for index, so anything cut
 * from the buffer's start must also go through drop().
 */
#include "worker/FrameLevels.h"

#include <cmath>

namespace sorvane::worker {

float FrameLevels::levelOf(std::span<const float, frameSamples> frame) {
    double energy = 0;
    for (const float sample : frame)
        energy += double(sample) * sample;
    // The 1e-12 keeps the logarithm finite: all-zero samples give -120 dB.
    return float(10.0 * std::log10(energy / frameSamples + 1e-12));
}

void FrameLevels::update(std::span<const float> audio) {
    // Resumes at the first unmeasured frame: 400 samples give two levels, and the last 80 wait.
    for (std::size_t f = levels_.size(); (f + 1) * frameSamples <= audio.size(); ++f)
        levels_.push_back(levelOf(audio.subspan(f * frameSamples).first<frameSamples>()));
}

void FrameLevels::drop(std::size_t samples) {
    const std::size_t frames = samples / frameSamples;
    if (samples % frameSamples == 0 && frames <= levels_.size())
        levels_.erase(levels_.begin(), levels_.begin() + std::ptrdiff_t(frames));
    else
        levels_.clear();
}

} // namespace sorvane::worker
