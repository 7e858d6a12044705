// Quantisation and Huffman tables as files hold them, and the built-in ones of T.81 Annex K.
#pragma once

#include <algorithm>
#include <array>
#include <numeric>

#include "core/memory.h"

namespace mivo::jpeg {

inline constexpr int kBlockSide = 8;
inline constexpr int kBlockSize = kBlockSide * kBlockSide;
inline constexpr int kMaxCodeLength = 16;

// The row-major index of each position of the zig-zag sequence (T.81 figure A.6).
inline constexpr auto kZigZag = [] {
    std::array<uint8_t, kBlockSize> order{};
    int position = 0;
    for (int diagonal = 0; diagonal < 2 * kBlockSide - 1; ++diagonal) {
        for (int step = 0; step <= diagonal; ++step) {
            const int row = diagonal % 2 != 0 ? step : diagonal - step;
            const int column = diagonal - row;
            if (row < kBlockSide && column < kBlockSide) order[position++] = row * kBlockSide + column;
        }
    }
    return order;
}();

// In zig-zag order, except where a name says "base": those are row-major, as T.81 prints them.
using QuantTable = std::array<uint16_t, kBlockSize>;

enum class TableClass { Dc, Ac };

// Symbols past the last one in use are zero, so that equal tables compare equal.
struct HuffmanTable {
    std::array<uint8_t, kMaxCodeLength> counts{};  // of the codes of 1 to 16 bits
    std::array<uint8_t, 256> symbols{};

    int SymbolCount() const { return std::accumulate(counts.begin(), counts.end(), 0); }
    ByteView Symbols() const { return ByteView(symbols).first(SymbolCount()); }
    bool operator==(const HuffmanTable&) const = default;
};

// An AC symbol is a run of zeros and the size of the value after it.
inline constexpr int kLongestRun = 15;

// Calls visit(symbol, code, length) for each symbol, shortest code first (T.81 Annex C).
template <class Visit>
void JpegGenerateHuffmanCodes(const HuffmanTable& table, Visit&& visit) {
    unsigned code = 0;
    int next = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length, code <<= 1) {
        for (int i = 0; i < table.counts[length - 1]; ++i) visit(table.symbols[next++], code++, length);
    }
}

// The tables that an encoder uses for one component.
struct TableSet {
    QuantTable baseQuant;
    HuffmanTable dc;
    HuffmanTable ac;
};

// Luminance tables for the first component, chrominance tables for the others.
const TableSet& JpegGetDefaultTables(int component);

inline constexpr int kMaxQualityFactor = 255;
inline constexpr int kMaxQuantValue = 32767;
inline constexpr int kMaxStoredQuantValue = 255;  // in a file that carries its tables, a byte to a value

// A factor of 50 reproduces the base table. No value comes out below 2.
QuantTable JpegScaleQuantTable(const QuantTable& base, int qualityFactor, int limit = kMaxQuantValue);

// These throw the status of the kind of table.
void JpegCheckTable(const QuantTable& table);
void JpegCheckTable(const HuffmanTable& table, TableClass kind);
constexpr int BadTableStatus(TableClass kind) {
    return kind == TableClass::Dc ? ErrJpegDcTable : ErrJpegAcTable;
}

}  // namespace mivo::jpeg
