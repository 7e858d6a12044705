// Huffman coding of blocks (T.81 F.1.2). Codes are first packed a word at a time, each stored whole, into a buffer
// that holds any span; stuffing is a second pass over the whole bytes.
#pragma once

#include "fileio/byte_writer.h"
#include "jpeg/dct.h"

namespace mivo::jpeg {

class HuffmanEncoder {
public:
    // Already moved up to leave room for the value, whose bits are counted in the length.
    struct Code {
        uint32_t bits = 0;
        uint32_t length = 0;
    };

    explicit HuffmanEncoder(const HuffmanTable& table);

    Code operator[](unsigned symbol) const { return codes_[symbol]; }

private:
    std::array<Code, 256> codes_{};
};

// The tables of a component and its DC predictor.
struct ComponentEncoder {
    HuffmanEncoder dc;
    HuffmanEncoder ac;
    int predictor = 0;
};

// What fills the last byte of a run of coded data.
enum class Padding { Zeros, Ones };

class EntropyWriter {
public:
    EntropyWriter(ByteWriter& out, uint8_t scramble, int blocksBetweenCommits);

    void JpegEncodeBlock(const Block& block, int& predictor, const HuffmanEncoder& dc, const HuffmanEncoder& ac);
    // The blocks of an MCU in turn, each with the encoder of its component. One call keeps the cursor in registers.
    void EncodeMcu(const Block* blocks, std::span<ComponentEncoder* const> encoders);

    // Passes on the whole bytes that have been coded.
    void Commit();
    void Flush(Padding padding);
    void JpegWriteMarker(uint8_t code);

private:
    // The native word: in 32-bit code, shifts of 64 bits take three instructions and a branch each.
    struct Cursor {
        static constexpr unsigned kWordBits = 8 * sizeof(size_t);

        uint8_t* next;
        size_t bits = 0;
        unsigned count = 0;  // fewer than 8 between calls

        void JpegPutBits(uint32_t value, unsigned length);
        void PutValue(const HuffmanEncoder& table, unsigned run, int value);
        void PutBlock(const Block& block, int& predictor, const HuffmanEncoder& dc, const HuffmanEncoder& ac);
    };

    ByteWriter& out_;
    uint8_t scramble_;
    Bytes packed_;
    Cursor cursor_;
};

}  // namespace mivo::jpeg
