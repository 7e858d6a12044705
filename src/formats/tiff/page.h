// What a directory says about its picture.
#pragma once

#include <optional>
#include <string_view>

#include "formats/tiff/directory.h"

namespace mivo::tiff {

// Grey samples that lie in two bytes each.
inline constexpr int kWideGreyBits = 12;

// Modified Huffman is a CCITT coding too, but has no EOLs and no options.
constexpr bool IsFax(uint32_t compression) {
    return compression == CompressionT4 || compression == CompressionT6;
}

struct Page {
    int width = -1;
    int height = -1;
    int bits = 1;        // of a pixel
    int sampleBits = 1;  // 0 if the samples differ
    uint32_t samples = 1;
    uint32_t sampleFormat = SampleUnsigned;
    uint32_t compression = CompressionNone;
    uint32_t photometric = PhotometricBlackIsZero;
    uint32_t planar = PlanarChunky;
    uint32_t predictor = PredictorNone;
    uint32_t fillOrder = FillOrderMsbFirst;
    uint32_t t4Options = 0;
    int view = ViewTopDown;
    int xResolution = 0;  // dots per inch
    int yResolution = 0;
    int grayResponseUnit = 0;

    // A unit is a strip or a tile.
    int unitWidth = -1;
    uint32_t unitHeight = 0;
    std::optional<Entry> offsets;
    std::optional<Entry> byteCounts;
    std::optional<Entry> colorMap;

    bool IsCcitt() const { return compression == CompressionHuffman || IsFax(compression); }
    int Order() const { return bits <= 16 ? OrderBgr : OrderRgb; }
    int Planes() const { return planar == PlanarSeparate ? std::max(bits / sampleBits, 1) : 1; }
};

// Judges nothing: any page can be described.
Page DescribePage(ByteReader& in, const Directory& directory);

// Empty for one that the library does not know.
std::string_view CompressionName(uint32_t compression);

}  // namespace mivo::tiff
