// LZW with growing codes, as GIF and TIFF 6.0 (section 13) use it. Codes below 2^rootBits stand for single bytes; the
// clear code and the end code follow them, and then the strings in the order in which they are defined.
#pragma once

#include <algorithm>
#include <cstring>

#include "fileio/bits.h"

namespace mivo {

struct LzwDialect {
    BitOrder order;
    int earlyChange;    // 1 if the codes grow one code before they have to
    int maxWidth;       // that the decoder follows; the encoder stays within 12 bits
    int clearAt;        // the encoder starts afresh when this would be its next free code
    bool watchesRatio;  // ... and also when its compression has stopped improving
};

inline constexpr LzwDialect kGifLzw = {BitOrder::LsbFirst, 0, 12, 4097, false};
inline constexpr LzwDialect kTiffLzw = {BitOrder::MsbFirst, 1, 13, 4094, true};
inline constexpr LzwDialect kOldTiffLzw = {BitOrder::LsbFirst, 0, 13, 4094, false};

template <LzwDialect Dialect>
class LzwDecoder {
public:
    // ErrBadCodeData for a root size of 0, or one whose roots would not fit in a byte.
    explicit LzwDecoder(ChunkSource& source, int rootBits = 8)
        : rootBits_(rootBits), table_(kCodes + 1), batch_(kBatch + kCodes + kTail), cursor_{Bits(source)} {
        Require(rootBits >= 1 && rootBits <= 8, ErrBadCodeData);
        for (unsigned code = 0; code < ClearCode(); ++code) {
            table_[code] = {.tail = {static_cast<uint8_t>(code)}, .length = 1, .first = static_cast<uint8_t>(code)};
        }
        Clear(cursor_);
    }

    // Begins another stream of codes.
    void Restart(ChunkSource& source) {
        cursor_ = {Bits(source)};
        Clear(cursor_);
        pending_ = {};
    }

    // Fills `bytes`, and reads no code beyond the last one that they need. False if the end code comes first; ErrRead
    // if the source ends, and ErrBadCodeData for a string where there can only be a byte.
    [[nodiscard]] bool Read(ByteSpan bytes) {
        while (!bytes.empty()) {
            if (pending_.empty()) pending_ = Decode(std::min(bytes.size(), kBatch));
            if (pending_.empty()) return false;
            const size_t count = std::min(bytes.size(), pending_.size());
            CopyBytes(bytes, pending_.first(count));
            bytes = bytes.subspan(count);
            pending_ = pending_.subspan(count);
        }
        return true;
    }

private:
    using Bits = BitReader<Dialect.order, uintptr_t>;
    static constexpr unsigned kCodes = 1u << Dialect.maxWidth;
    static constexpr unsigned kNoCode = UINT_MAX;
    static constexpr unsigned kTail = 8;
    static constexpr uint8_t kNoTail[kTail] = {};
    static constexpr size_t kBatch = 8192;

    static_assert(Dialect.maxWidth <= Bits::kMostBits);

    // A string is its prefix, whose length is a multiple of 8, and then up to 8 bytes more. No string is longer than
    // the table, since each is one byte longer than an earlier one.
    struct String {
        uint8_t tail[kTail];
        uint16_t prefix;
        uint16_t length;
        uint8_t first;
    };

    // All that changes from code to code.
    struct Cursor {
        Bits bits;
        int width = 0;
        unsigned next = 0;
        unsigned previous = kNoCode;
        bool ended = false;
    };

    unsigned ClearCode() const { return 1u << rootBits_; }

    void Clear(Cursor& at) const {
        at.width = rootBits_ + 1;
        at.next = ClearCode() + 2;
        at.previous = kNoCode;
    }

    // Yields at least `wanted` bytes, unless the end code comes first.
    ByteView Decode(size_t wanted) {
        Cursor at = cursor_;
        String* const table = table_.data();
        const unsigned clear = ClearCode();
        uint8_t* out = batch_.data();
        for (const uint8_t* enough = at.ended ? out : out + wanted; out < enough;) {
            const unsigned code = at.bits.Read(at.width);
            if (code - clear >= 2) [[likely]] {
                at.previous = at.previous == kNoCode ? Root(code, clear) : Define(table, at, code);
                out = Expand(table, table[at.previous], out);
            } else if (code == clear) {
                Clear(at);
            } else {
                at.ended = true;
                break;
            }
        }
        cursor_ = at;
        return {batch_.data(), out};
    }

    static unsigned Root(unsigned code, unsigned clear) {
        Require(code < clear, ErrBadCodeData);
        return code;
    }

    // Adds the previous string followed by the first byte of this one. A code that is not in the table yet is taken
    // for that very string. Once the table is full the new string goes to a spare entry, which no code can name.
    // The tail is copied whole and then gets its byte, which 32-bit code does better than shifting a 64-bit word.
    static unsigned Define(String* table, Cursor& at, unsigned code) {
        const String before = table[at.previous];
        const uint8_t byte = table[code < at.next ? code : at.previous].first;
        const unsigned used = before.length % kTail;
        String& made = table[at.next];
        std::memcpy(made.tail, used == 0 ? kNoTail : before.tail, kTail);
        made.tail[used] = byte;
        made.prefix = static_cast<uint16_t>(used == 0 ? at.previous : before.prefix);
        made.length = static_cast<uint16_t>(before.length + 1);
        made.first = before.first;
        code = std::min(code, at.next);
        if (at.next < kCodes) ++at.next;
        if (at.next + Dialect.earlyChange >= 1u << at.width && at.width < Dialect.maxWidth) ++at.width;
        return code;
    }

    // Works back from the end, and may write up to 7 bytes past it.
    static uint8_t* Expand(const String* table, const String& string, uint8_t* out) {
        const unsigned length = string.length;
        const String* part = &string;
        for (unsigned offset = (length - 1) / kTail * kTail; offset > 0; offset -= kTail) {
            std::memcpy(out + offset, part->tail, kTail);
            part = table + part->prefix;
        }
        std::memcpy(out, part->tail, kTail);
        return out + length;
    }

    int rootBits_;
    Vector<String> table_;
    Bytes batch_;
    ByteView pending_;  // decoded, and not yet asked for
    Cursor cursor_;
};

// Codes whole bytes, so its root size is 8. `Sink` is anything with Write(ByteView).
template <LzwDialect Dialect, class Sink = ByteWriter>
class LzwEncoder {
public:
    explicit LzwEncoder(Sink& sink) : slots_(kSlots), cursor_{Bits(sink)} { Emit(cursor_, kClearCode); }

    void Write(ByteView bytes) {
        if (bytes.empty()) return;
        Cursor at = cursor_;
        uint32_t* const slots = slots_.data();
        const bool fresh = taken_ == 0;
        uint32_t matched = fresh ? bytes[0] : matched_;
        // A pointer, not a count: GCC would otherwise step a 64-bit count of the bytes taken along with it, in 32-bit
        // code at a cost of several instructions a byte.
        for (const uint8_t* byte = bytes.data() + (fresh ? 1 : 0); byte != bytes.data() + bytes.size(); ++byte) {
            const uint32_t key = matched << 8 | *byte;
            uint32_t& slot = Find(slots, key);
            if (slot != kEmpty) {
                matched = slot & kCodeMask;
                continue;
            }
            Emit(at, matched);
            slot = key << kMaxWidth | (at.next & kCodeMask);
            Advance(at, taken_ + (byte - bytes.data()) + 1);
            matched = *byte;
        }
        taken_ += std::ssize(bytes);
        matched_ = matched;
        cursor_ = at;
    }

    // Writes the last string and the end code, and hands everything to the sink.
    void Finish() {
        if (taken_ > 0) {
            Emit(cursor_, matched_);
            ++cursor_.next;  // the decoder defines a string now, and may expect a wider end code
            Widen(cursor_);
        }
        Emit(cursor_, kEndCode);
        cursor_.bits.Flush();
    }

private:
    static constexpr uint32_t kClearCode = 256;
    static constexpr uint32_t kEndCode = 257;
    static constexpr uint32_t kFirstString = 258;
    static constexpr int kMinWidth = 9;
    static constexpr int kMaxWidth = 12;
    static constexpr uint32_t kCodeMask = (1 << kMaxWidth) - 1;
    static constexpr int kCheckInterval = 10000;

    using Bits = BitWriter<Dialect.order, Sink, uintptr_t>;
    static_assert(kMaxWidth <= Bits::kMostBits);

    // A slot holds a prefix code, a byte and the code of the two together. So few are used that they seldom collide.
    static constexpr int kSlotBits = 15;
    static constexpr uint32_t kSlots = 1 << kSlotBits;
    static constexpr uint32_t kEmpty = 0;

    struct Cursor {
        Bits bits;
        int width = kMinWidth;
        uint32_t next = kFirstString;
        int bitsSinceClear = 0;
    };

    // The slot that holds the key, or the empty one where it belongs.
    static uint32_t& Find(uint32_t* slots, uint32_t key) {
        constexpr uint32_t kGoldenRatio = 0x9E3779B1;
        uint32_t index = key * kGoldenRatio >> (32 - kSlotBits);
        while (slots[index] != kEmpty && slots[index] >> kMaxWidth != key) index = (index + 1) % kSlots;
        return slots[index];
    }

    static void Emit(Cursor& at, uint32_t code) {
        at.bits.Write(code, at.width);
        at.bitsSinceClear += at.width;
    }

    static bool Widen(Cursor& at) {
        const bool due = at.next + Dialect.earlyChange > 1u << at.width && at.width < kMaxWidth;
        if (due) ++at.width;
        return due;
    }

    // After a string has been defined. `taken` counts all the bytes so far.
    void Advance(Cursor& at, int64_t taken) {
        if (++at.next != Dialect.clearAt && (Widen(at) || !Stalled(taken - takenAtClear_, at.bitsSinceClear))) return;
        std::ranges::fill(slots_, kEmpty);
        takenAtClear_ = taken;
        bestRatio_ = 0;
        at.bitsSinceClear = 0;
        Emit(at, kClearCode);
        at.width = kMinWidth;
        at.next = kFirstString;
    }

    bool Stalled(int64_t bytesIn, int bitsOut) {
        if (!Dialect.watchesRatio || bytesIn < checkpoint_) return false;
        checkpoint_ = bytesIn + kCheckInterval;
        const int64_t ratio = bytesIn * 256 / bitsOut;
        return ratio <= std::exchange(bestRatio_, ratio);
    }

    Vector<uint32_t> slots_;
    Cursor cursor_;
    uint32_t matched_ = 0;  // the code of the bytes that have been taken and not yet written
    int64_t taken_ = 0;
    int64_t takenAtClear_ = 0;
    int64_t checkpoint_ = kCheckInterval;
    int64_t bestRatio_ = 0;
};

}  // namespace mivo
