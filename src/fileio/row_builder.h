// Fills a row from runs, none of which can pass its end.
#pragma once

#include <algorithm>

#include "fileio/byte_reader.h"

namespace mivo {

class RowBuilder {
public:
    // As the status of an overrun: it is no failure, and what does not fit is dropped.
    static constexpr int kDropOverrun = StatusOk;

    explicit RowBuilder(ByteSpan row, int overrunStatus = ErrRead) : rest_(row), overrunStatus_(overrunStatus) {}

    bool Full() const { return rest_.empty(); }

    void Repeat(uint8_t value, size_t count) { std::ranges::fill(Claim(count), value); }
    void Copy(ByteReader& in, size_t count) {
        const ByteSpan bytes = Claim(count);
        in.Read(bytes);
        if (bytes.size() < count) in.Skip(static_cast<int64_t>(count - bytes.size()));
    }

    // The next bytes of the row, for the caller to fill.
    ByteSpan Claim(size_t count) {
        if (count > rest_.size()) {
            Check(overrunStatus_);
            count = rest_.size();
        }
        return std::exchange(rest_, rest_.subspan(count)).first(count);
    }

private:
    ByteSpan rest_;
    int overrunStatus_;
};

// What the PackBits count byte 128 means: nothing, as in TIFF 6.0, or the longest run.
enum class Count128 { Nothing, Run };

// Decodes PackBits until the row is full.
inline void UnpackBits(ByteReader& in, RowBuilder row, Count128 meaning) {
    while (!row.Full()) {
        const uint8_t count = in.U8();
        if (count < 128) {
            row.Copy(in, count + 1);
        } else if (count > 128 || meaning == Count128::Run) {
            row.Repeat(in.U8(), 257 - count);
        }
    }
}

}  // namespace mivo
