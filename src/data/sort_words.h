// A sort key's 64-bit order words for every row, kept in 32 bits a row while
// one half of every word set is the same (small integers, whole numbers and
// dates have a fixed high or low half), in 64 bits otherwise. Rows never set
// read one common word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SortWords {
public:
    explicit SortWords(size_t rows) : rows_(rows) {}

    // Which half of the words tells rows apart: the low half (the high half
    // is the same in every word, also when none was set), the high half, or
    // both once the words are kept in 64 bits.
    enum Halves { kLowVaries, kHighVaries, kBothVary };
    Halves Varying() const { return !wide_.empty() ? kBothVary : highFixed_ ? kLowVaries : kHighVaries; }

    uint64_t Get(size_t row) const {
        if (!wide_.empty()) return wide_[row];
        if (narrow_.empty()) return 0;
        uint64_t v = narrow_[row];
        return highFixed_ ? uint64_t(fixed_) << 32 | v : v << 32 | fixed_;
    }

    void Set(size_t row, uint64_t word) {
        if (!wide_.empty()) {
            wide_[row] = word;
            return;
        }
        const auto high = uint32_t(word >> 32), low = uint32_t(word);
        if (narrow_.empty()) {
            // The first word: its high half is taken as the fixed one.
            narrow_.assign(rows_, 0);
            highFixed_ = true;
            fixed_ = high;
            firstOther_ = low;
        }
        if (highFixed_ && high != fixed_ && lowSame_ && low == firstOther_) {
            // Every low half so far was the same: the low half is the
            // fixed one from here on, and the rows keep the old high half.
            highFixed_ = false;
            narrow_.assign(rows_, fixed_);
            fixed_ = low;
        }
        if (highFixed_ && high == fixed_) {
            lowSame_ = lowSame_ && low == firstOther_;
            narrow_[row] = low;
        } else if (!highFixed_ && low == fixed_) {
            narrow_[row] = high;
        } else {
            Widen();
            wide_[row] = word;
        }
    }

private:
    void Widen() {
        std::vector<uint64_t> wide(rows_);
        for (size_t i = 0; i < rows_; ++i) wide[i] = Get(i);
        wide_.swap(wide);
        std::vector<uint32_t>().swap(narrow_);
    }

    size_t rows_;
    std::vector<uint32_t> narrow_;
    std::vector<uint64_t> wide_;
    bool highFixed_ = true;
    uint32_t fixed_ = 0;
    uint32_t firstOther_ = 0;  // the first word's low half
    bool lowSame_ = true;      // every low half set so far equals it
};
