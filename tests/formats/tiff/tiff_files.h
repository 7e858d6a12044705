// Making TIFF files by hand, and looking into those that the library wrote.
#pragma once

#include <map>

#include "support/format_cases.h"

namespace mivo::test {

enum TiffTag {
    kSubfileType = 255,
    kWidth = 256,
    kHeight = 257,
    kBits = 258,
    kCompression = 259,
    kPhotometric = 262,
    kFillOrder = 266,
    kDescription = 270,
    kOffsets = 273,
    kOrientation = 274,
    kSamples = 277,
    kRowsPerStrip = 278,
    kByteCounts = 279,
    kXResolution = 282,
    kYResolution = 283,
    kPlanar = 284,
    kGrayUnit = 290,
    kT4Options = 292,
    kT6Options = 293,
    kUnit = 296,
    kPredictor = 317,
    kColorMap = 320,
    kTileWidth = 322,
    kSampleFormat = 339,
};

using Tags = std::map<int, std::vector<int>>;

// The pixels at offset 8, then the values, then the directory. Without tags to the contrary it is an uncompressed row
// of two 8-bit greys in one strip; a tag without values is left out.
File HandMadeTiff(Tags tags, const File& pixels, bool bigEndian = false);

// Numbers in a little-endian file.
uint32_t NumberAt(const File& file, size_t offset, int size = 4);
void SetNumberAt(File& file, size_t offset, uint32_t value);

struct TiffEntry {
    uint32_t type;
    uint32_t count;
    uint32_t value;
    size_t position;
};

struct TiffDirectory {
    explicit TiffDirectory(const File& file, int page = 1);

    std::map<int, TiffEntry> entries;
    size_t offset;
    size_t link;  // the position of the next directory's offset
};

// What libtiff makes of a page, counted from 1.
Image ShownByLibtiff(const std::string& name, int page = 1);

}  // namespace mivo::test
