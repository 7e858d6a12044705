#include "formats/tiff/ccitt_changes.h"

#include <algorithm>
#include <bit>

namespace mivo {
namespace {

constexpr int kWordBits = 32;
constexpr int kEndMarks = 3;

// Every position from 0 to the width twice, the mark before them and those after.
size_t Capacity(int width) {
    Require(width > 0, ErrBadImageSize);
    return 2 * (static_cast<size_t>(width) + 1) + 1 + kEndMarks;
}

// Appends the changes among the 64 pixels from `x` on. `previous` holds the pixel before them in its low bit.
int* AppendChanges(int* end, int x, uint64_t pixels, uint64_t previous, uint64_t wanted = ~uint64_t{0}) {
    for (uint64_t changes = (pixels ^ (pixels >> 1 | previous << 63)) & wanted; changes != 0;) {
        const int offset = std::countl_zero(changes);
        *end++ = x + offset;
        changes ^= uint64_t{1} << 63 >> offset;
    }
    return end;
}

}  // namespace

ChangeList::ChangeList(int width)
    : width_(width),
      block_(Allocator<int>().allocate(Capacity(width))),
      repeatLimit_(block_.get() + Capacity(width) - kEndMarks) {
    *block_ = -1;
    Clear();
}

void ChangeList::Close(int* end) {
    end_ = end;
    std::fill_n(end, kEndMarks, width_);
}

void ChangeList::Scan(ByteView row, int blackBit) {
    Require(std::ssize(row) >= CeilDiv(width_, 8), ErrBadParameter);
    const int whole = width_ / 64 * 64;
    const int rest = width_ - whole;
    int* end = Begin();
    uint64_t previous = blackBit ^ 1;
    for (int x = 0; x < whole; x += 64) {
        const uint64_t pixels = __builtin_bswap64(LoadUnaligned<uint64_t>(row.data() + x / 8));
        end = AppendChanges(end, x, pixels, std::exchange(previous, pixels));
    }
    uint64_t last = 0;
    std::memcpy(&last, row.data() + whole / 8, CeilDiv(rest, 8));
    Close(AppendChanges(end, whole, __builtin_bswap64(last), previous, ~(~uint64_t{0} >> rest)));
}

RowPainter::RowPainter(int width) : rowBytes_(CeilDiv(width, 8)), words_(width / kWordBits + 1) {}

void RowPainter::Paint(const ChangeList& list, ByteSpan row) {
    Require(row.size() >= rowBytes_, ErrBadParameter);
    std::ranges::fill(words_, 0);
    if (!list.Changes().empty()) {
        // Each change inverts the rest of its word; a word's last pixel then inverts the whole of the next.
        for (const unsigned x : list.Changes()) words_[x / kWordBits] ^= ~uint32_t{0} >> x % kWordBits;
        uint32_t carry = 0;
        for (uint32_t& word : words_) {
            const uint32_t pixels = word ^ carry;
            carry ^= -(word & 1);
            word = __builtin_bswap32(pixels);
        }
    }
    std::memcpy(row.data(), words_.data(), rowBytes_);
}

}  // namespace mivo
