/*
 * Turns byte payloads into samples, carrying a leftover byte into the next call and cutting off at
 * the limit; reset() must run between dictations, or the old count and byte carry over.
 */
#include "worker/DictationAudio.h"

#include <cstring>

namespace sorvane::worker {

void DictationAudio::reset() {
    samples_ = 0;
    limitAnnounced_ = false;
    oddByte_.reset();
}

DictationAudio::Accepted DictationAudio::accept(std::span<const std::uint8_t> payload) {
    Accepted out;
    if (payload.empty()) return out;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(payload.size() + 1);
    if (oddByte_) bytes.push_back(*oddByte_);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    oddByte_.reset();
    // Three bytes give one sample, and the third byte waits for the next payload.
    if (bytes.size() % 2) {
        oddByte_ = bytes.back();
        bytes.pop_back();
    }
    std::size_t count = bytes.size() / 2;
    if (samples_ + count > maxSamples_) {
        // With a limit of 100 and 90 taken, 20 more samples yield 10; later calls yield none.
        count = maxSamples_ - samples_;
        if (!limitAnnounced_) {
            limitAnnounced_ = true;
            out.limitReachedNow = true;
        }
    }
    samples_ += count;
    out.samples.resize(count);
    // Little-endian samples on every supported machine.
    if (count) std::memcpy(out.samples.data(), bytes.data(), count * 2);
    return out;
}

} // namespace sorvane::worker
