// LZW with growing codes, as GIF and TIFF 6.0 (section 13) use it. Codes below 2^rootBits stand for single bytes; the
// clear code and the end code follow them, and then the strings in the order in which they are defined.
#pragma once

#include <emmintrin.h>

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
// The codes of TIFF's first writers, which never grew past 12 bits and need not clear: a full table takes no more
// strings, and the codes go on at 12 bits, as libtiff reads them.
inline constexpr LzwDialect kOldTiffLzw = {BitOrder::LsbFirst, 0, 12, 4094, false};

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
    // if the source ends, and ErrBadCodeData for a string where there can only be a byte, or for a code past the next
    // free one, which names no string yet.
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
    static constexpr size_t kBatch = 8192;

    static_assert(Dialect.maxWidth <= Bits::kMostBits);

    // A string is its prefix, whose length is a multiple of 8, and then up to 8 bytes more; the tail's bytes past
    // them are left over from the prefix's tail, and are written past the string's end. No string is longer than the
    // table, since each is one byte longer than an earlier one. 16 bytes, so that a code finds its entry with a shift.
    struct alignas(8) String {
        uint8_t tail[kTail];
        uint16_t prefix;
        uint16_t length;
        uint8_t first;
        uint8_t unused[3];
    };
    static_assert(sizeof(String) == 16);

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

    // Yields at least `wanted` bytes, unless the end code comes first. The codes that define a string in a table
    // with room for it go through Run; the others come here one at a time.
    ByteView Decode(size_t wanted) {
        Cursor at = cursor_;
        String* const table = table_.data();
        const unsigned clear = ClearCode();
        uint8_t* out = batch_.data();
        for (const uint8_t* enough = at.ended ? out : out + wanted; out < enough;) {
            if (at.previous != kNoCode && at.next < kCodes) {
                out = Run(table, at, clear, out, enough);
                if (out >= enough) break;
            }
            const unsigned code = at.bits.Read(at.width);
            if (code - clear >= 2) [[likely]] {
                if (at.previous == kNoCode) {
                    at.previous = Root(code, clear);
                    out = Expand(table, table[code], out);
                } else {
                    Require(code <= at.next, ErrBadCodeData);
                    const String* previous = table + at.previous;
                    out = Step(table, previous, table + at.next, table + code, out);
                    at.previous = previous - table;
                    Advance(at);
                }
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

    // The codes that each define a string, while the width stays and the window on the chunk lasts, up to a clear or
    // end code or one past the table, which Decode refuses: all but a few of them. Once the table is full they come to
    // Decode instead.
    static uint8_t* Run(String* table, Cursor& at, unsigned clear, uint8_t* out, const uint8_t* enough) {
        typename Bits::Window bits = at.bits.Open();
        const int width = at.width;
        const unsigned stop = width < Dialect.maxWidth ? (1u << width) - Dialect.earlyChange : kCodes;
        const String* previous = table + at.previous;
        String* made = table + at.next;
        const String* const last = made + std::min<size_t>(bits.Codes(width), stop - at.next);
        while (made < last && out < enough) {
            const unsigned code = bits.Peek(width);
            const String* const string = table + code;
            // One branch for both, which leaves 32-bit code a register for `made`.
            if ((code - clear < 2) | (string > made)) [[unlikely]] {
                break;
            }
            bits.Drop(width);
            out = Step(table, previous, made, string, out);
            ++made;
        }
        at.bits.Resume(bits);
        const unsigned next = made - table;
        if (next == stop && at.next < stop) Widen(at);
        at.previous = previous - table;
        at.next = next;
        return out;
    }

    // Adds the previous string followed by the first byte of `string` as `made`, and writes `string` out. That may be
    // `made` itself, the string that the next free code stands for: its first byte is the previous string's, which
    // it has once the copy is made. Once the table is full, `made` is a spare entry, which no code can name. The entry
    // is copied whole and then gets its byte, which 32-bit code does better than shifting a 64-bit word.
    static uint8_t* Step(const String* table, const String*& previous, String* made, const String* string,
                         uint8_t* out) {
        const String before = *previous;
        const unsigned used = before.length % kTail;
        *made = before;
        made->tail[used] = string->first;
        if (used == 0) made->prefix = static_cast<uint16_t>(previous - table);
        made->length = static_cast<uint16_t>(before.length + 1);
        previous = string;
        return Expand(table, *string, out);
    }

    // After a string has been defined.
    static void Advance(Cursor& at) {
        if (at.next < kCodes) ++at.next;
        if (at.next + Dialect.earlyChange >= 1u << at.width) Widen(at);
    }

    static void Widen(Cursor& at) {
        if (at.width < Dialect.maxWidth) ++at.width;
    }

    // Works back from the end, and may write up to 7 bytes past it.
    static uint8_t* Expand(const String* table, const String& string, uint8_t* out) {
        const unsigned length = string.length;
        const String* part = &string;
        for (unsigned offset = (length - 1) / kTail * kTail; offset > 0; offset -= kTail) {
            CopyTail(out + offset, *part);
            part = table + part->prefix;
        }
        CopyTail(out, *part);
        return out + length;
    }

    // In one move: 32-bit code would otherwise take a pair of registers for it.
    static void CopyTail(uint8_t* to, const String& string) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&string)));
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
