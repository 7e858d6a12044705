// Nearest-neighbour scaling of rows as they stream by.
#pragma once

#include <array>

#include "core/memory.h"

namespace mivo {

// How many copies each source position gives along one axis: a whole factor, and one more at the marked places of a
// pattern that repeats every 256.
class ResizeAxis {
public:
    ResizeAxis(int oldSize, int newSize);

    int OldSize() const { return oldSize_; }
    int NewSize() const { return newSize_; }

    // The copies that all positions before this one give. The pattern only comes near to the new size.
    int64_t CopiesBefore(int position) const {
        return int64_t{factor_} * position + int64_t{marksBefore_[kPeriod]} * (position / kPeriod) +
               marksBefore_[position % kPeriod];
    }

private:
    static constexpr int kPeriod = 256;

    int oldSize_;
    int newSize_;
    int factor_;
    std::array<uint16_t, kPeriod + 1> marksBefore_{};
};

}  // namespace mivo

// The public header names this type, so it stands outside the namespace.
struct ResizeState {
    ResizeState(int oldWidth, int oldHeight, int newWidth, int newHeight)
        : columns(oldWidth, newWidth), rows(oldHeight, newHeight) {}

    // The last row makes up for what the pattern leaves short, so the repeats add up to the new height.
    int Repeats(int row) const;

    // The two rows do not overlap.
    void Stretch(mivo::ByteView source, mivo::ByteSpan target, int bits) const;

    mivo::ResizeAxis columns;
    mivo::ResizeAxis rows;
    mivo::Bytes copy;  // of the line that MV_Resize stretches in place
};
