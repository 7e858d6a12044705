// Changing size by nearest pixels.
#pragma once

#include "core/memory.h"

namespace mivo {

// Runs through origin + floor((skipped + i) * numerator / denominator) for i = 0, 1, ... without dividing. With a
// source size over a target size, those are the source positions of the target's pixels from number `skipped` on.
class Stepper {
public:
    Stepper(int numerator, int denominator, int origin = 0, int64_t skipped = 0)
        : position_(static_cast<int>(origin + skipped * numerator / denominator)),
          whole_(numerator / denominator),
          remainder_(numerator % denominator),
          denominator_(denominator),
          fraction_(static_cast<unsigned>(skipped * numerator % denominator)) {}

    int Position() const { return position_; }

    // Returns how far it went.
    int Advance() {
        fraction_ += remainder_;
        const bool carry = fraction_ >= denominator_;
        if (carry) fraction_ -= denominator_;
        position_ += whole_ + carry;
        return whole_ + carry;
    }

private:
    int position_;
    int whole_;
    unsigned remainder_;
    unsigned denominator_;
    unsigned fraction_;
};

// Writes `count` pixels to the start of `target`, from the columns of the row `source` that the stepper gives.
void StretchRowNearest(int bits, ByteView source, Stepper columns, ByteSpan target, int count);

}  // namespace mivo
