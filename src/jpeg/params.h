// What the headers of a JPEG-family file say. The readers of the three variants fill it for the Decoder; the writers
// and the Encoder take it.
#pragma once

#include <optional>

#include "fileio/stream.h"
#include "jpeg/tables.h"

namespace mivo::jpeg {

enum JpegVariant { JpegVariantContainer, JpegVariantJfif, JpegVariantTiff };

// The samplings that are written. Any that JpegCheckSamplingFactors accepts is read.
enum class Sampling { Grey, Halved2x1, Full, Halved2x2 };

inline constexpr int kBitsPerSample = 8;
inline constexpr int kMaxComponents = 4;
inline constexpr int kMaxBlocksInMcu = 10;
inline constexpr int kHuffmanSlots = 2;
inline constexpr int kDefaultQualityFactor = 25;

// As a tile's width or height: the picture's, whatever that is.
inline constexpr int kOneTile = INT_MAX;

// The container hides its coded data from other programs behind this one byte.
inline constexpr uint8_t kContainerScramble = 0xA5;

struct Size {
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

// The slots are as a file gave them: only the accessors of JpegParams may use them as indices.
struct Component {
    int id = 0;
    int across = 1;  // blocks in an MCU
    int down = 1;
    int quantSlot = 0;
    int dcSlot = 0;
    int acSlot = 0;
};

struct Scan {
    std::array<int, kMaxComponents> components = {0, 1, 2, 3};  // distinct places in the frame
    int componentCount = 0;
    int first = 0;  // Ss and Se: zig-zag positions
    int last = kBlockSize - 1;
    int previousShift = 0;  // Ah and Al
    int shift = 0;

    std::span<const int> Components() const { return std::span(components).first(componentCount); }
};

enum class DensityUnits { None, PerInch, PerCentimetre };

struct Density {
    DensityUnits units = DensityUnits::None;
    int x = 0;
    int y = 0;

    // Zeros if there are no units.
    Size DotsPerInch() const;
};

template <class Table, size_t N>
using Slots = std::array<std::optional<Table>, N>;

struct JpegParams {
    JpegVariant variant = JpegVariantJfif;
    Size size;  // as stored
    Size tileSize = {kOneTile, kOneTile};
    Vector<FileRange> tiles;  // of a file that is read
    int restartInterval = 0;

    std::array<Component, kMaxComponents> components;
    int componentCount = 0;
    bool progressive = false;
    bool multiScan = false;
    bool adobe = false;  // a fourth component is black, and inverted
    Scan scan;           // the one whose data come next

    Slots<QuantTable, kMaxComponents> quantTables;
    Slots<HuffmanTable, kHuffmanSlots> dcTables;
    Slots<HuffmanTable, kHuffmanSlots> acTables;
    int qualityFactor = kDefaultQualityFactor;

    Density density;
    bool topDown = true;
    bool halfHeight = false;  // only every second line is stored
    int page = 1;

    std::span<const Component> Components() const { return std::span(components).first(componentCount); }
    uint8_t Scramble() const { return variant == JpegVariantContainer ? kContainerScramble : 0; }

    // A component's tables, checked.
    const QuantTable& QuantTableOf(const Component& component) const;
    const HuffmanTable& HuffmanTableOf(const Component& component, TableClass kind) const;
};

// The slot of an equal table, or else the first free one, which takes the table.
template <class Table, size_t N>
int ShareSlot(Slots<Table, N>& slots, const Table& table, int fullStatus) {
    const auto slot = std::ranges::find_if(slots, [&](const auto& held) { return !held || *held == table; });
    Require(slot != slots.end(), fullStatus);
    *slot = table;
    return static_cast<int>(slot - slots.begin());
}

// Components and the one scan of a sequential frame; the first has these factors and the others one block each.
void SetComponents(JpegParams& params, int count, int across, int down);

// Scales by the params' quality factor. Components past the end of `tables` get the built-in ones.
void SetTables(JpegParams& params, std::span<const TableSet> tables = {});

JpegParams JpegSetDefaultParams(JpegVariant variant, Size size, Sampling sampling, int qualityFactor);

// ErrJpegSampling if the factors are none of the four.
Sampling SamplingOf(const JpegParams& params);

constexpr bool IsFactor(int factor) {
    return factor == 1 || factor == 2 || factor == 4;
}

// The size of an MCU in pixels.
Size JpegCheckSamplingFactors(const JpegParams& params);

}  // namespace mivo::jpeg
