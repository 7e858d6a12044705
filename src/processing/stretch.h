// Changing size by nearest pixels.
#pragma once

#include "core/memory.h"

namespace mivo {

// Runs through origin + floor((skipped + i) * numerator / denominator) for i = 0, 1, ... without dividing. With a
// source size over a target size, those are the source positions of the target's pixels from number `skipped` on.
class Stepper {
public:
    Stepper(int numerator, int denominator, int origin = 0, int64_t skipped = 0)
        : position_(static_cast<unsigned>(origin + skipped * numerator / denominator)),
          whole_(numerator / denominator),
          remainder_(numerator % denominator),
          denominator_(denominator),
          fraction_(static_cast<unsigned>(skipped * numerator % denominator)) {}

    // Starts `fraction` / `denominator` past `position`. For sizes that need all 32 bits.
    static Stepper From(int position, unsigned fraction, unsigned numerator, unsigned denominator) {
        Stepper stepper(0, 1, position);
        stepper.whole_ = numerator / denominator;
        stepper.remainder_ = numerator % denominator;
        stepper.denominator_ = denominator;
        stepper.fraction_ = fraction;
        return stepper;
    }

    int Position() const { return static_cast<int>(position_); }

    // Returns how far it went.
    int Advance() {
        const bool carry = fraction_ >= denominator_ - remainder_;
        fraction_ += remainder_;
        if (carry) fraction_ -= denominator_;
        position_ += whole_ + carry;
        return static_cast<int>(whole_ + carry);
    }

private:
    unsigned position_;
    unsigned whole_;
    unsigned remainder_;
    unsigned denominator_;
    unsigned fraction_;
};

// Writes `count` pixels to the start of `target`, from the columns of the row `source` that the stepper gives.
void StretchRowNearest(int bits, ByteView source, Stepper columns, ByteSpan target, int count);

}  // namespace mivo
