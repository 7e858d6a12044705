// The baseline encoder: bands of pixels in, the coded data of one interleaved scan out. Headers are not its business.
#pragma once

#include "jpeg/entropy_writer.h"
#include "jpeg/samples.h"

namespace mivo::jpeg {

class Encoder : Pinned {
public:
    // Checks everything and writes nothing. The params outlive the encoder, and have no tile wider than the picture.
    Encoder(ByteWriter& out, const JpegParams& params, PixelLayout layout, BandRequest band);

    Size BandSize() const { return geometry_.BandSize(); }
    bool Done() const { return geometry_.Done(); }

    // The pixels that JpegCompressRows takes next.
    Rect Band() const { return geometry_.Band(); }
    void JpegCompressRows(ByteView pixels, int stride);

    // Complete when the picture is.
    std::span<const FileRange> Tiles() const { return tiles_; }

private:
    struct ComponentCoder {
        Quantiser quantiser;
        ComponentEncoder encoder;
    };

    void StartTile();
    void EndTile();
    void StartInterval();
    void EncodeSpan(int mcus);

    ByteWriter& out_;
    const JpegParams& params_;
    PixelLayout layout_;
    Sampler sampler_;
    Geometry geometry_;
    EntropyWriter entropy_;
    Vector<ComponentCoder> coders_;
    Vector<ComponentEncoder*> mcuEncoders_;  // of each block of an MCU
    Vector<Block> blocks_;
    Vector<FileRange> tiles_;
    int mcusToRestart_ = 0;
    int restartNumber_ = 0;
};

}  // namespace mivo::jpeg
