// FreeImage's side of the BMP races. Its header brings Windows types of its own, so it is included in
// freeimage_peer.cpp alone and its bitmaps are opaque here.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace mivo::bench {

struct PeerDib;
struct UnloadDib {
    void operator()(PeerDib* dib) const;
};
using OwnedDib = std::unique_ptr<PeerDib, UnloadDib>;

// FreeImage keeps a BMP's rows as they are in the file: B, G, R from the bottom up, each padded to 4 bytes.
OwnedDib LoadPeerBmp(std::span<const uint8_t> file);
std::span<const uint8_t> PeerRows(const PeerDib& dib);

// Writes the file into memory of FreeImage's and returns its size; a copy of it too when `copy` is given.
size_t SavePeerBmp(const PeerDib& dib, std::vector<uint8_t>* copy = nullptr);

}  // namespace mivo::bench
