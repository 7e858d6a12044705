// The caller's end of a lossless stream. Pass Write or Read as the callback and the object as its user data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "mivo.h"

namespace mivo::test {

// Both callbacks return what looks like a failure, which is to be ignored.
struct StreamEnd {
    explicit StreamEnd(size_t bufferSize, std::vector<uint8_t> contents = {})
        : buffer(bufferSize), stream(std::move(contents)) {}

    static int MV_CDECL Write(unsigned char* bytes, unsigned count, void* self) {
        auto& end = *static_cast<StreamEnd*>(self);
        end.stream.insert(end.stream.end(), bytes, bytes + count);
        end.calls.push_back(count);
        return ErrWrite;
    }

    static int MV_CDECL Read(unsigned char* bytes, unsigned count, void* self) {
        auto& end = *static_cast<StreamEnd*>(self);
        const size_t from = std::min(std::exchange(end.taken, end.taken + count), end.stream.size());
        const size_t held = std::min<size_t>(count, end.stream.size() - from);
        std::fill_n(std::copy_n(end.stream.begin() + from, held, bytes), count - held, end.beyond);
        return StatusFailed;
    }

    int StartCompress(BitmapRecord& bitmap, unsigned bytesPerCall, int userLength = 0, const void* user = nullptr) {
        return MV_StartCompressData(&bitmap, Write, bytesPerCall, Size(), buffer.data(), userLength, user, this);
    }

    int StartDecompress(BitmapRecord& bitmap, unsigned bytesPerCall, int* userLength = nullptr, void* user = nullptr) {
        taken = 0;
        return MV_StartDecompressData(&bitmap, Read, Size(), buffer.data(), bytesPerCall, userLength, user, this);
    }

    unsigned Size() const { return static_cast<unsigned>(buffer.size()); }

    std::vector<uint8_t> buffer;
    std::vector<uint8_t> stream;
    std::vector<unsigned> calls;  // the size of each write
    size_t taken = 0;
    uint8_t beyond = 0;  // what is read past the end
};

// A record without storage that describes a stream's rows.
inline BitmapRecord StreamRows(int width, int height, int bits) {
    BitmapRecord record{};
    record.Width = width;
    record.Height = height;
    record.BitsPerPixel = bits;
    record.ColourOrder = OrderBgr;
    record.Flags = bits == 8 ? BmpFlagGreyPalette : 0;
    return record;
}

}  // namespace mivo::test
