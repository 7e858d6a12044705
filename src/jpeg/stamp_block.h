// A thumbnail as the container stores it: width, height and bits in a byte each, at 8 bits a palette of 256 red, green
// and blue bytes, and packed lines from the top down.
#pragma once

#include "core/memory.h"

namespace mivo::jpeg {

struct StampBlock {
    static constexpr int kHeaderSize = 3;
    static constexpr int kPaletteSize = 768;

    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t bits = 0;

    static StampBlock Of(ByteView block) { return {block[0], block[1], block[2]}; }

    // Of what follows the three bytes.
    int BodySize() const { return (bits == 8 ? kPaletteSize : 0) + width * height * (bits / 8); }

    Bytes With(ByteView body) const {
        Bytes block = {width, height, bits};
        block.insert(block.end(), body.begin(), body.end());
        return block;
    }
};

}  // namespace mivo::jpeg
