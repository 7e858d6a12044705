/*
 * Supplies the default tables, scales quantisation tables to a quality factor and throws on tables
 * that break the rules of coding. The default sets are constants, so nothing here changes shared
 * state. Their quantisation values are row-major and get into zig-zag order through
 * JpegScaleQuantTable. The Huffman check needs just the code counts, so a reader can run it before
 * it fetches the symbols.
 */
#include "jpeg/tables.h"

#include <initializer_list>

namespace mivo::jpeg {
namespace {

constexpr int kMaxDcSymbols = 17;
constexpr int kNeutralFactor = 50;
constexpr int kMinQuantValue = 2;

// Tables K.5 and K.6 end with all the symbols that have not had a shorter code, in rising order.
constexpr HuffmanTable AcTable(std::array<uint8_t, kMaxCodeLength> counts, std::initializer_list<uint8_t> shortest) {
    constexpr int kLargestSize = 10;
    HuffmanTable table{counts};
    auto next = std::copy(shortest.begin(), shortest.end(), table.symbols.begin());
    // The loops cover 160 symbols; 0x00 and 0xF0, of size 0, must come from `shortest`. For
    // luminance that lists 37 of the 162, which leaves 125, just the count of 16-bit codes. The
    // first one added there is 0x09.
    for (int run = 0; run <= kLongestRun; ++run) {
        for (int size = 1; size <= kLargestSize; ++size) {
            const int symbol = run << 4 | size;
            if (std::find(shortest.begin(), shortest.end(), symbol) == shortest.end()) *next++ = symbol;
        }
    }
    return table;
}

// clang-format off
constexpr TableSet kLuminance = {
    {16, 11, 10, 16,  24,  40,  51,  61,
     12, 12, 14, 19,  26,  58,  60,  55,
     14, 13, 16, 24,  40,  57,  69,  56,
     14, 17, 22, 29,  51,  87,  80,  62,
     18, 22, 37, 56,  68, 109, 103,  77,
     24, 35, 55, 64,  81, 104, 113,  92,
     49, 64, 78, 87, 103, 121, 120, 101,
     72, 92, 95, 98, 112, 100, 103,  99},
    {{0, 1, 5, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    AcTable({0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 125},
            {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
             0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0,
             0x24, 0x33, 0x62, 0x72, 0x82})};

constexpr TableSet kChrominance = {
    {17, 18, 24, 47, 99, 99, 99, 99,
     18, 21, 26, 66, 99, 99, 99, 99,
     24, 26, 56, 99, 99, 99, 99, 99,
     47, 66, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99},
    {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    AcTable({0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 119},
            {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
             0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0,
             0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1})};
// clang-format on

}  // namespace

const TableSet& JpegGetDefaultTables(int component) {
    return component == 0 ? kLuminance : kChrominance;
}

QuantTable JpegScaleQuantTable(const QuantTable& base, int qualityFactor, int limit) {
    Require(qualityFactor >= 1 && qualityFactor <= kMaxQualityFactor, ErrJpegFactor);
    QuantTable scaled;
    for (int i = 0; i < kBlockSize; ++i) {
        // Position 2 takes base[8]: a 12 there becomes 12 * 75 / 50 = 18 at factor 75. The
        // division drops the fraction, and at factor 1 the resulting 0 is raised to 2. `limit`
        // must be at least 2, as std::clamp needs its bounds in order.
        scaled[i] = std::clamp(base[kZigZag[i]] * qualityFactor / kNeutralFactor, kMinQuantValue, limit);
    }
    return scaled;
}

void JpegCheckTable(const QuantTable& table) {
    Require(std::ranges::find(table, 0) == table.end(), ErrJpegQuantTable);
}

void JpegCheckTable(const HuffmanTable& table, TableClass kind) {
    const int count = table.SymbolCount();
    // This comes before the walk through the codes, which reads symbols without a bound: 16 counts
    // of a byte each could add up to 4080. An AC table may be empty, a DC table may not.
    const bool fits = kind == TableClass::Dc ? count >= 1 && count <= kMaxDcSymbols : count <= table.symbols.size();
    Require(fits, BadTableStatus(kind));
    // Every code fits its length and none is all ones (T.81, C.2), so that the ones that fill a byte before a marker
    // can never be taken for a code.
    JpegGenerateHuffmanCodes(
        table, [&](int, unsigned code, int length) { Require((code + 1) >> length == 0, BadTableStatus(kind)); });
}

}  // namespace mivo::jpeg
