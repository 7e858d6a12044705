// A bilevel row as the positions at which its colour changes, which is all that the CCITT codings speak of.
#pragma once

#include "core/memory.h"

namespace mivo {

// Positions go from 0 to the width and never fall, and the row starts white, so an even index starts a black run.
// Scan gives each position once at most; a decoder may give one again, for a run of width 0. Before the first entry
// lies -1, and after the last the width three times: a search needs no other bounds.
class ChangeList {
public:
    // A white row.
    explicit ChangeList(int width);

    int* Begin() const { return block_.get() + 1; }
    std::span<const int> Changes() const { return {Begin(), end_}; }

    // Whether an entry at x may be stored at `end` when the entry before it is also at x. There is room for each
    // position twice, and a repeat may take it only while one place is left for each position after x.
    bool CanRepeat(const int* end, int x) const { return end + (width_ - x) < repeatLimit_; }

    // Ends the list after entries were stored from Begin() on.
    void Close(int* end);
    void Clear() { Close(Begin()); }

    void Scan(ByteView row, int blackBit);

private:
    int width_;
    UniqueHandle<int*, MemFree> block_;  // left uninitialised, since a wide row seldom touches much of it
    const int* repeatLimit_;
    int* end_ = nullptr;
};

// Turns a list into pixels with no branch that depends on the picture.
class RowPainter {
public:
    explicit RowPainter(int width);

    // A 1 bit is black.
    void Paint(const ChangeList& list, ByteSpan row);

private:
    size_t rowBytes_;
    Vector<uint32_t> words_;
};

}  // namespace mivo
