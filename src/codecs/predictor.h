// The middle layer of the lossless stream. Each block of 64 bytes loses the low zero bits that all its bytes share, is
// differenced up to three times, and goes to the LZARI coder as Rice codes.
#pragma once

#include "codecs/lzari.h"

namespace mivo {

// What encoder and decoder keep alike.
struct NolossBlockState {
    static constexpr size_t kBlockSize = 64;
    static constexpr int kHighestOrder = 3;
    using Block = std::array<uint8_t, kBlockSize>;

    Block block{};
    int shift = 0;
    std::array<uint8_t, kHighestOrder> last{};  // the last value of the previous block at each order but the highest
};

class NolossEncoder : Pinned {
public:
    explicit NolossEncoder(StagingWriter& out) : lzari_(out) {}

    void Write(ByteView bytes);
    void Finish();

private:
    void EncodeBlock();
    void NormalizeShift();
    void WriteRice(int parameter, unsigned value);

    LzariEncoder lzari_;
    BitWriter<BitOrder::MsbFirst, LzariEncoder> bits_{lzari_};
    NolossBlockState state_;
    size_t used_ = 0;
};

class NolossDecoder : Pinned {
public:
    // The total tells the size of the last block.
    NolossDecoder(StagingReader& in, uint64_t totalBytes) : lzari_(in), undecoded_(totalBytes) {}

    // Throws ErrRead for a code that is never written, and past the total.
    void Read(ByteSpan bytes);

private:
    void DecodeBlock();
    int ReadOrder();
    unsigned ReadRice(int parameter, unsigned most);

    LzariDecoder lzari_;
    LazyBitReader<LzariDecoder> bits_{lzari_};
    NolossBlockState state_;
    ByteSpan ready_;
    uint64_t undecoded_;
};

}  // namespace mivo
