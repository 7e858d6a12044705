// From the coded data of a scan to coefficients: sequential (T.81 F.2.2) and progressive (G.1.2).
#pragma once

#include "jpeg/dct.h"
#include "jpeg/entropy_reader.h"

namespace mivo::jpeg {

// The blocks of a rectangle of MCUs, zero at first.
class CoefficientStore {
public:
    CoefficientStore(const JpegParams& params, Size mcus);

    // A row of a component's blocks.
    Block* Row(int component, int row) { return &blocks_[starts_[component] + size_t{widths_[component]} * row]; }

private:
    std::array<size_t, kMaxComponents> starts_{};
    std::array<unsigned, kMaxComponents> widths_{};
    Vector<Block> blocks_;
};

class ScanDecoder : Pinned {
public:
    // The params outlive the decoder, and always describe the scan at hand.
    ScanDecoder(ByteReader& in, const JpegParams& params);

    void StartScan();

    // The data of the scan, or of its next tile, start at the input's position.
    void JpegStartDecodeSegment();

    // Decodes the next `count` MCUs into a row of the store, from its left. In a scan of one component an MCU is one
    // block, and `row` a row of blocks.
    void DecodeRow(CoefficientStore& store, int row, int count);

    void SkipRestOfScan() { reader_.SkipRestOfScan(); }

private:
    struct ComponentState {
        const HuffmanDecoder* dc = nullptr;
        const HuffmanDecoder* ac = nullptr;
        int16_t predictor = 0;
    };

    // One of the blocks of an MCU, and how far on the same block of the next MCU lies.
    struct Unit {
        Block* block;
        int step;
        ComponentState* state;
    };

    using BlockRoutine = void (ScanDecoder::*)(BitCursor&, Block&, ComponentState&);

    template <BlockRoutine Decode>
    void DecodeMcus(std::span<Unit> units, int count);
    BitCursor PrepareMcu(BitCursor in);
    void StartInterval();
    int Interval() const;  // in MCUs; 0 if none is known

    void JpegDecodeBlockBaseline(BitCursor& in, Block& block, ComponentState& state);
    void JpegDecodeBlockFirstScan(BitCursor& in, Block& block, ComponentState& state);
    void JpegDecodeBlockRefineScan(BitCursor& in, Block& block, ComponentState& state);

    const JpegParams& params_;
    const Scan& scan_;
    EntropyReader reader_;
    BitCursor cursor_;
    Vector<HuffmanDecoder> decoders_;  // for the DC slots, then for the AC slots
    std::array<ComponentState, kMaxComponents> states_;
    uint64_t bandMask_ = 0;  // the scan's AC positions
    int mcusToRestart_ = 0;
    int foundInterval_ = 0;  // in a progressive frame without DRI, from its first restart
    unsigned endOfBandRun_ = 0;
};

// A bit for each zig-zag position from `first` to `last`.
constexpr uint64_t PositionMask(int first, int last) {
    return first > last ? 0 : UINT64_MAX >> (kBlockSize - 1 - last) >> first << first;
}

}  // namespace mivo::jpeg
