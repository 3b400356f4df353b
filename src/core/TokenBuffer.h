#pragma once
// A token list kept as a gap buffer, for passes that delete tokens while they scan: deleting next to
// the previous edit costs only the distance moved, so a pass that deletes as it walks forward stays
// linear in the length of the list (a plain vector would move its whole tail on every deletion).

#include "core/Tokens.h"

#include <cstddef>
#include <utility>

namespace sorvane::core {

class TokenBuffer {
public:
    TokenBuffer() = default;
    explicit TokenBuffer(TokenList tokens) : left_(std::move(tokens)) {}

    std::size_t size() const { return left_.size() + right_.size(); }
    bool empty() const { return size() == 0; }
    Tok& operator[](std::size_t i) {
        return i < left_.size() ? left_[i] : right_[right_.size() - 1 - (i - left_.size())];
    }
    const Tok& operator[](std::size_t i) const {
        return i < left_.size() ? left_[i] : right_[right_.size() - 1 - (i - left_.size())];
    }

    // Deletes tokens [start, end) (end is clamped to the size).
    void erase(std::size_t start, std::size_t end) {
        if (end > size()) end = size();
        if (start >= end) return;
        moveGapTo(start);
        right_.resize(right_.size() - (end - start));
    }

    // The tokens in order; the buffer is left empty.
    TokenList take() {
        moveGapTo(size());
        TokenList out = std::move(left_);
        left_.clear();
        right_.clear();
        return out;
    }

private:
    void moveGapTo(std::size_t i) {
        while (left_.size() > i) {
            right_.push_back(std::move(left_.back()));
            left_.pop_back();
        }
        while (left_.size() < i && !right_.empty()) {
            left_.push_back(std::move(right_.back()));
            right_.pop_back();
        }
    }

    TokenList left_;  // tokens [0, gap)
    TokenList right_; // tokens [gap, size), last first
};

} // namespace sorvane::core
