// Packed DIBs as bytes and as global blocks, made without the library.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "support/pictures.h"

namespace mivo::test {

// A movable block of exactly these bytes, which the caller frees.
HGLOBAL ToGlobal(std::span<const uint8_t> bytes);

// The bytes of a block, which is freed.
std::vector<uint8_t> TakeGlobal(HGLOBAL block);

// As much of the header as its size says, filled up with zeros, and then `rest`: masks, colour table and pixels.
std::vector<uint8_t> PackDib(const BITMAPINFOHEADER& header, const std::vector<uint8_t>& rest);

// A picture of 2 x 2 at 24 bits: with 12, under a core header; with 16 or more, under the first so many bytes of the
// 40-byte header; with any other size, under the whole 40-byte header, which claims that size.
std::vector<uint8_t> SmallDib(uint8_t headerSize);
Image SmallDibPicture();

}  // namespace mivo::test
