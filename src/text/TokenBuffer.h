#pragma once
// A token list with a gap, for passes that delete tokens while they scan: tokens [0, gapStart) and
// [gapEnd, storage end) are the list, the gap between them holds deleted tokens. Deleting next to the
// previous deletion costs only the distance the gap moves, so a pass that deletes as it walks forward
// stays linear in the length of the list (a plain vector moves its whole tail on every deletion). The
// buffer never allocates beyond the list it was built from.

#include "text/Tokens.h"

#include <cstddef>
#include <utility>

namespace sorvane::text {

class TokenBuffer {
public:
    TokenBuffer() = default;
    explicit TokenBuffer(TokenList tokens)
        : storage_(std::move(tokens)), gapStart_(storage_.size()), gapEnd_(storage_.size()) {}

    std::size_t size() const { return storage_.size() - (gapEnd_ - gapStart_); }
    bool empty() const { return size() == 0; }
    Tok& operator[](std::size_t i) { return storage_[i < gapStart_ ? i : i + (gapEnd_ - gapStart_)]; }
    const Tok& operator[](std::size_t i) const {
        return storage_[i < gapStart_ ? i : i + (gapEnd_ - gapStart_)];
    }

    // Deletes tokens [start, end) (end is clamped to the size).
    void erase(std::size_t start, std::size_t end) {
        if (end > size()) end = size();
        if (start >= end) return;
        moveGapTo(start);
        gapEnd_ += end - start; // the deleted tokens stay in the gap until overwritten or taken
    }

    // The tokens in order; the buffer is left empty.
    TokenList take() {
        moveGapTo(size());
        storage_.resize(gapStart_);
        TokenList out = std::move(storage_);
        storage_.clear();
        gapStart_ = gapEnd_ = 0;
        return out;
    }

private:
    // Moves the gap so that it begins at list index i.
    void moveGapTo(std::size_t i) {
        while (gapStart_ > i)
            storage_[--gapEnd_] = std::move(storage_[--gapStart_]);
        while (gapStart_ < i && gapEnd_ < storage_.size())
            storage_[gapStart_++] = std::move(storage_[gapEnd_++]);
    }

    TokenList storage_;
    std::size_t gapStart_ = 0;
    std::size_t gapEnd_ = 0;
};

} // namespace sorvane::text
