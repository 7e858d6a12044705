#include "jpeg/scan_decoder.h"

namespace mivo::jpeg {
namespace {

// Sums wrap in 16 bits, which only damaged data make them do.
[[gnu::always_inline]] inline int16_t DecodeDc(BitCursor& in, const HuffmanDecoder& table, int16_t& predictor) {
    const Symbol symbol = table.Decode(in);
    Require(symbol.run == 0, ErrJpegData);
    return predictor = static_cast<int16_t>(predictor + symbol.Value());
}

// Each coefficient in the mask takes a bit that may add `weight` to its magnitude.
[[gnu::always_inline]] inline void Correct(BitCursor& in, Block& block, uint64_t mask, int weight) {
    for (; mask != 0; mask &= mask - 1) {
        int16_t& coefficient = block.coefficients[kCoefficientIndex[FirstPosition(mask)]];
        const int sign = coefficient >> 15;
        const int added = weight & -static_cast<int>(in.Read(1));
        coefficient = static_cast<int16_t>(coefficient + ((added ^ sign) - sign));
    }
}

}  // namespace

CoefficientStore::CoefficientStore(const JpegParams& params, Size mcus) {
    int64_t count = 0;
    for (int c = 0; c < params.componentCount; ++c) {
        starts_[c] = count;
        widths_[c] = mcus.width * params.components[c].across;
        count = CheckedSize(count + int64_t{widths_[c]} * mcus.height * params.components[c].down, ErrNoMemory);
    }
    blocks_.resize(count);
}

ScanDecoder::ScanDecoder(ByteReader& in, const JpegParams& params)
    : params_(params), scan_(params.scan), reader_(in, params.Scramble()), decoders_(2 * kHuffmanSlots) {}

void ScanDecoder::StartScan() {
    const auto build = [&](const HuffmanTable& table, int index) {
        decoders_[index].JpegBuildHuffmanDecoder(table);
        return &decoders_[index];
    };
    bandMask_ = PositionMask(std::max(scan_.first, 1), scan_.last);
    for (const int c : scan_.Components()) {
        const Component& component = params_.components[c];
        if (scan_.first == 0 && scan_.previousShift == 0) {
            states_[c].dc = build(params_.HuffmanTableOf(component, TableClass::Dc), component.dcSlot);
        }
        if (bandMask_ != 0) {
            states_[c].ac = build(params_.HuffmanTableOf(component, TableClass::Ac), kHuffmanSlots + component.acSlot);
        }
    }
}

void ScanDecoder::JpegStartDecodeSegment() {
    cursor_ = reader_.Start();
    StartInterval();
}

void ScanDecoder::StartInterval() {
    for (ComponentState& state : states_) state.predictor = 0;
    endOfBandRun_ = 0;
    mcusToRestart_ = Interval() != 0 ? Interval() : INT_MAX;
}

int ScanDecoder::Interval() const {
    return params_.restartInterval != 0 ? params_.restartInterval : foundInterval_;
}

// Where no interval is counted, a marker may stand before any MCU but one that an end-of-band run reaches into, for no
// run crosses a restart. In a progressive frame the count of the first marker found holds for the rest of the frame,
// as the DRI that was lost would have given it. Fill can pass for an MCU of a scan that refines DC, a bit to each
// block. Elsewhere an MCU at a restart starts with a code, since writers end their runs there: a run still open at a
// count's end shows that the writer did not restart there, and that no cut took a marker away before the next MCU,
// whose blocks may then take few bits or none.
BitCursor ScanDecoder::PrepareMcu(BitCursor in) {
    if (reader_.RunsLow(in)) in = reader_.Supply(in);
    const bool counted = Interval() != 0;
    const bool fillMayPass = params_.progressive && scan_.previousShift != 0 && scan_.first == 0;
    if ((counted ? mcusToRestart_ == 0 : endOfBandRun_ == 0) && reader_.RestartsHere(in, counted, fillMayPass)) {
        if (!counted && params_.progressive) foundInterval_ = INT_MAX - mcusToRestart_;
        StartInterval();
        return reader_.JpegProcessRestart(in);
    }
    if (mcusToRestart_ == 0) mcusToRestart_ = counted ? Interval() : INT_MAX;
    return in;
}

[[gnu::always_inline]] inline void ScanDecoder::JpegDecodeBlockBaseline(BitCursor& in, Block& block,
                                                                        ComponentState& state) {
    for (int at = 0; at < kBlockSize; at += kLanes) Sse2Lanes::All(0).Store(&block.coefficients[at]);
    block.coefficients[0] = DecodeDc(in, *state.dc, state.predictor);
    const HuffmanDecoder& table = *state.ac;
    unsigned position = 1;
    for (; position < kBlockSize; ++position) {
        const Symbol symbol = table.Decode(in);
        if (symbol.mask == 0) {
            if (symbol.run == 0) break;
            position += kLongestRun;
        } else if (position += symbol.run; position < kBlockSize) {
            block.coefficients[kCoefficientIndex[position]] = static_cast<int16_t>(symbol.Value());
        }
    }
    // Every coefficient after the last that the block coded is zero.
    block.acMask = position > 1 ? PositionMask(1, std::min<unsigned>(position, kBlockSize) - 1) : 0;
}

[[gnu::always_inline]] inline void ScanDecoder::JpegDecodeBlockFirstScan(BitCursor& in, Block& block,
                                                                         ComponentState& state) {
    const int weight = 1 << scan_.shift;
    if (scan_.first == 0)
        block.coefficients[0] = static_cast<int16_t>(DecodeDc(in, *state.dc, state.predictor) * weight);
    if (endOfBandRun_ > 0) {
        --endOfBandRun_;
        return;
    }
    const unsigned last = scan_.last;
    for (unsigned position = std::max(scan_.first, 1); position <= last; ++position) {
        const Symbol symbol = state.ac->Decode(in);
        if (symbol.mask == 0 && symbol.run < kLongestRun) {
            endOfBandRun_ = (1u << symbol.run) + in.Read(symbol.run) - 1;
            return;
        }
        position += symbol.run;
        if (symbol.mask == 0 || position > last) continue;
        block.coefficients[kCoefficientIndex[position]] = static_cast<int16_t>(symbol.Value() * weight);
        block.acMask |= uint64_t{1} << position;
    }
}

// The block's mask tells zero coefficients, which runs count, from the others, which take corrections, without a visit
// to each of them.
[[gnu::always_inline]] inline void ScanDecoder::JpegDecodeBlockRefineScan(BitCursor& in, Block& block,
                                                                          ComponentState& state) {
    const int weight = 1 << scan_.shift;
    if (scan_.first == 0) block.coefficients[0] |= static_cast<int16_t>(in.Read(1) * weight);
    const uint64_t known = block.acMask;
    uint64_t ahead = bandMask_;
    while (endOfBandRun_ == 0 && ahead != 0) {
        const Symbol symbol = state.ac->Decode(in);
        if (symbol.mask == 0 && symbol.run < kLongestRun) {
            endOfBandRun_ = (1u << symbol.run) + in.Read(symbol.run);
            break;
        }
        Require(symbol.mask <= 1, ErrJpegData);
        uint64_t zeros = ahead & ~known;
        for (unsigned run = symbol.run; run > 0; --run) zeros &= zeros - 1;
        const uint64_t passed = zeros ^ (zeros - 1);  // up to the zero that ends the run; all, if there is none
        Correct(in, block, ahead & known & passed, weight);
        ahead &= ~passed;
        if (symbol.mask == 0 || zeros == 0) continue;
        block.coefficients[kCoefficientIndex[FirstPosition(zeros)]] = static_cast<int16_t>(symbol.Value() * weight);
        block.acMask |= zeros & passed;
    }
    if (endOfBandRun_ == 0) return;
    Correct(in, block, ahead & known, weight);
    --endOfBandRun_;
}

template <ScanDecoder::BlockRoutine Decode>
void ScanDecoder::DecodeMcus(std::span<Unit> units, int count) {
    BitCursor in = cursor_;
    for (int mcu = 0; mcu < count; ++mcu, --mcusToRestart_) {
        if (mcusToRestart_ == 0 || reader_.RunsLow(in)) [[unlikely]] {
            in = PrepareMcu(in);
        }
        for (const Unit& unit : units) (this->*Decode)(in, unit.block[mcu * unit.step], *unit.state);
    }
    cursor_ = in;
    reader_.CheckNotPastEnd(cursor_);
}

void ScanDecoder::DecodeRow(CoefficientStore& store, int row, int count) {
    std::array<Unit, kMaxBlocksInMcu> all{};
    size_t used = 0;
    for (const int c : scan_.Components()) {
        const Component& shape = scan_.componentCount > 1 ? params_.components[c] : Component{};
        for (int y = 0; y < shape.down; ++y) {
            for (int x = 0; x < shape.across; ++x)
                all[used++] = {store.Row(c, row * shape.down + y) + x, shape.across, &states_[c]};
        }
    }
    const std::span<Unit> units(all.data(), used);
    if (!params_.progressive) return DecodeMcus<&ScanDecoder::JpegDecodeBlockBaseline>(units, count);
    if (scan_.previousShift == 0) return DecodeMcus<&ScanDecoder::JpegDecodeBlockFirstScan>(units, count);
    DecodeMcus<&ScanDecoder::JpegDecodeBlockRefineScan>(units, count);
}

}  // namespace mivo::jpeg
