// The CCITT codings of bilevel rows (ITU-T T.4 and T.6, and TIFF's modified Huffman): bytes in, rows out, and back.
// A row is (width + 7) / 8 bytes with its first pixel in the high bit.
#pragma once

#include <optional>

#include "fileio/bits.h"
#include "formats/tiff/ccitt_changes.h"

namespace mivo {

enum class CcittCoding {
    ModifiedHuffman,  // run codes only, each row starting on a byte
    Group3,           // T.4, one-dimensional
    Group3TwoD,       // T.4, two-dimensional
    Group4,           // T.6
};

struct CcittFormat {
    CcittCoding coding;
    int width;
    BitOrder order = BitOrder::MsbFirst;
    bool alignEols = false;  // the encoder pads so that every T.4 EOL ends a byte; the decoder takes either kind
};

// In decoded rows a 1 bit is black, and the spare bits of the last byte are 0.
//
// A damaged T.4 row keeps what was decoded, and decoding goes on at the next EOL. The other codings have nothing to
// resume at, so there damage throws ErrFaxData or ErrBadCodeData. Rows after the end-of-page mark are white; data that
// run out without one throw ErrFaxData.
class CcittDecoder : Pinned {
public:
    explicit CcittDecoder(const CcittFormat& format);

    // Begins a page, a strip or a tile. The decoder reads ahead, so the source is its own until the next Start.
    void Start(ChunkSource& source);

    void DecodeRow(ByteSpan row);

private:
    // Turns each byte round, so that one decoder serves both fill orders.
    struct ReversingSource final : ChunkSource {
        ByteView NextChunk() override;

        ChunkSource* source = nullptr;
        ByteView pending;
        std::array<uint8_t, 512> buffer;
    };

    using Bits = BitReader<BitOrder::MsbFirst>;

    void ReadHuffmanRow(Bits& bits);
    void ReadGroup3Row(Bits& bits);
    void ReadGroup4Row(Bits& bits);

    CcittFormat format_;
    ReversingSource reversed_;
    std::optional<Bits> bits_;
    ChangeList reference_;
    ChangeList current_;
    RowPainter painter_;
    int eols_ = 0;  // read since the last pixel
};

class CcittEncoder : Pinned {
public:
    // `blackBit` is the value of a black pixel in the rows that will be given.
    CcittEncoder(const CcittFormat& format, ByteWriter& out, int blackBit = 1);

    void EncodeRow(ByteView row);

    // Ends the page or strip (T.4 with RTC, T.6 with EOFB) and hands its last bytes to the writer, which it does not
    // flush. The next row begins another.
    void Finish();

private:
    struct Output {
        void Write(ByteView bytes) const;

        ByteWriter& writer;
        BitOrder order;
    };
    class Coder;

    CcittFormat format_;
    int blackBit_;
    Output output_;
    BitWriter<BitOrder::MsbFirst, Output> bits_{output_};
    ChangeList reference_;
    ChangeList current_;
    unsigned rows_ = 0;
};

}  // namespace mivo
