/*
 * Copies bytes into and out of global blocks, and lays out DIBs whose header may claim a size of
 * the test's choice. SmallDib and SmallDibPicture state the same picture twice and must change
 * together.
 */
#include "support/dibs.h"

#include <algorithm>

namespace mivo::test {

HGLOBAL ToGlobal(std::span<const uint8_t> bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::ranges::copy(bytes, static_cast<uint8_t*>(GlobalLock(block)));
    GlobalUnlock(block);
    return block;
}

std::vector<uint8_t> TakeGlobal(HGLOBAL block) {
    if (!block) return {};
    const auto* start = static_cast<const uint8_t*>(GlobalLock(block));
    // GlobalSize can exceed the size asked for, so extra bytes may follow the data.
    std::vector<uint8_t> bytes(start, start + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
}

std::vector<uint8_t> PackDib(const BITMAPINFOHEADER& header, const std::vector<uint8_t>& rest) {
    const auto* start = reinterpret_cast<const uint8_t*>(&header);
    std::vector<uint8_t> bytes(start, start + sizeof header);
    bytes.resize(header.biSize);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

std::vector<uint8_t> SmallDib(uint8_t headerSize) {
    constexpr uint8_t kShortestLongHeader = 16;  // up to the depth
    // Each row is 6 bytes of pixels and 2 of padding, bottom row first and blue first: 1, 2, 3 is
    // the lower left pixel, RGB(3, 2, 1).
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        std::vector<uint8_t> core = {headerSize, 0, 0, 0, 2, 0, 2, 0, 1, 0, 24, 0};
        core.insert(core.end(), pixels.begin(), pixels.end());
        return core;
    }
    if (headerSize >= kShortestLongHeader) return PackDib({headerSize, 2, 2, 1, 24}, pixels);
    std::vector<uint8_t> dib = PackDib({sizeof(BITMAPINFOHEADER), 2, 2, 1, 24}, pixels);
    // The low byte is enough, as the size of 40 leaves the other three zero.
    dib[0] = headerSize;  // the fields that it cannot hold are still there
    return dib;
}

Image SmallDibPicture() {
    return {2, 2, {RGB(9, 8, 7), RGB(12, 11, 10), RGB(3, 2, 1), RGB(6, 5, 4)}};
}

}  // namespace mivo::test
