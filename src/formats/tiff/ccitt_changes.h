// A bilevel row as the positions at which its colour changes, which is all that the CCITT codings speak of.
#pragma once

#include "core/memory.h"

namespace mivo {

// Positions rise strictly from 0 to the width, and the row starts white, so an even index starts a black run. Before
// the first entry lies -1, and after the last the width three times: a search needs no other bounds.
class ChangeList {
public:
    // A white row.
    explicit ChangeList(int width);

    int* Begin() const { return block_.get() + 1; }
    std::span<const int> Changes() const { return {Begin(), end_}; }

    // Ends the list after entries were stored from Begin() on.
    void Close(int* end);
    void Clear() { Close(Begin()); }

    void Scan(ByteView row, int blackBit);

private:
    int width_;
    UniqueHandle<int*, MemFree> block_;  // left uninitialised, since a wide row seldom touches much of it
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
