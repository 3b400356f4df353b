#include "worker/CepstralMean.h"

#include "worker/TranscriptShaper.h"

#include <algorithm>
#include <limits>
#include <pocketsphinx.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>
#include <stdexcept>

namespace sorvane::worker {

namespace {
cmn_t* engineMean(ps_decoder_s* decoder) {
    return ps_get_feat(decoder)->cmn_struct;
}

} // namespace

CepstralMean::CepstralMean(ps_decoder_s* decoder) : decoder_(decoder) {
    cmn_t* cmn = engineMean(decoder_);
    if (!cmn) throw std::runtime_error("the speech model does not normalise its cepstra");
    initial_.assign(cmn->cmn_mean, cmn->cmn_mean + cmn->veclen);
    frontEnd_ = fe_init_auto_r(ps_get_config(decoder_));
    if (!frontEnd_) throw std::runtime_error("the speech model's front end settings were refused");
    const auto width = static_cast<std::size_t>(fe_get_output_size(frontEnd_));
    if (width < initial_.size())
        throw std::runtime_error("the speech model's front end does not fit its mean");
    buffer_.assign(32, std::vector<float>(width));
    for (auto& row : buffer_)
        rows_.push_back(row.data());
    sum_.assign(initial_.size(), 0.0);
}

CepstralMean::~CepstralMean() {
    if (frontEnd_) fe_free(frontEnd_);
}

void CepstralMean::begin() {
    std::fill(sum_.begin(), sum_.end(), 0.0);
    frames_ = 0;
    framesSeen_ = 0;
    quietest_ = std::numeric_limits<float>::infinity();
    soundStarted_ = false;
    leadIn_.clear();
    // A new stream: the front end's noise estimate starts afresh as well, as the engine's does.
    fe_start_stream(frontEnd_);
    fe_start_utt(frontEnd_);
    apply();
}

void CepstralMean::count(const float* cepstrum) {
    if (cepstrum[0] < 0) return; // next to no energy: the engine leaves such frames out as well
    for (std::size_t i = 0; i < sum_.size(); ++i)
        sum_[i] += cepstrum[i];
    ++frames_;
}

void CepstralMean::add(std::span<const std::int16_t> samples, std::span<const float> frameLevels) {
    const std::int16_t* next = samples.data();
    std::size_t left = samples.size();
    while (left > 0) {
        auto produced = static_cast<std::int32_t>(rows_.size());
        if (fe_process_frames(frontEnd_, &next, &left, rows_.data(), &produced, nullptr) < 0) break;
        for (std::int32_t f = 0; f < produced; ++f) {
            const float* cepstrum = rows_[static_cast<std::size_t>(f)];
            const std::size_t index = framesSeen_++;
            if (soundStarted_) {
                count(cepstrum);
                continue;
            }
            // The front end's frames keep step with the 10 ms level frames; it may only lag behind.
            const float level =
                frameLevels.empty() ? 0.0f : frameLevels[std::min(index, frameLevels.size() - 1)];
            if (level >= TranscriptShaper::digitalSilenceDb) quietest_ = std::min(quietest_, level);
            leadIn_.emplace_back(cepstrum, cepstrum + sum_.size());
            const bool sound = level >= quietest_ + soundAboveQuietDb;
            if (!sound && leadIn_.size() < longestLeadIn) continue;
            // The first sound, or a lead-in too long to be one: from here on the audio counts. Frames held
            // back that are as loud (speech from the very start, before the first pause) count as well.
            soundStarted_ = true;
            std::size_t first = 0;
            if (sound) {
                const std::size_t start = index + 1 - leadIn_.size();
                while (first + 1 < leadIn_.size() &&
                       frameLevels[std::min(start + first, frameLevels.size() - 1)] <
                           quietest_ + soundAboveQuietDb)
                    ++first;
            }
            for (std::size_t k = first; k < leadIn_.size(); ++k)
                count(leadIn_[k].data());
            leadIn_.clear();
        }
        if (produced == 0) break;
    }
    apply();
}

std::vector<float> CepstralMean::current() const {
    std::vector<float> mean(initial_.size());
    for (std::size_t i = 0; i < mean.size(); ++i)
        mean[i] = static_cast<float>((sum_[i] + priorFrames * initial_[i]) / (frames_ + priorFrames));
    return mean;
}

void CepstralMean::apply(const std::vector<float>& mean) {
    cmn_live_set(engineMean(decoder_), mean.data());
}

} // namespace sorvane::worker
