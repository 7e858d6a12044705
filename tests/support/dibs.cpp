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

}  // namespace mivo::test
