// The decoder: the coded data that a JpegParams describes in, bands of pixels out. A sequential frame is decoded span
// by span as it is painted; a multi-scan frame is decoded into a store for the whole picture and painted from there.
#pragma once

#include "jpeg/progression.h"
#include "jpeg/samples.h"
#include "jpeg/scan_decoder.h"

namespace mivo::jpeg {

struct DecodeOptions {
    PixelLayout layout = PixelLayout::Bgr;
    BandRequest band;
    Rect region;
    DisplayMode display = DisplayMode::None;
};

class Decoder : Pinned {
public:
    // The params outlive the decoder, which keeps them up to date from scan to scan.
    Decoder(ByteReader& in, JpegParams& params, const DecodeOptions& options);

    Size BandSize() const { return geometry_.BandSize(); }

    // Fills the lines, from their top left, with the next band that has pixels in the region, and tells which those
    // are, counted from the region's corner. Each picture of a multi-scan frame starts again at 0, 0.
    std::optional<Rect> JpegDecompressRows(ByteSpan pixels, int stride);

private:
    Size StoredMcus() const;
    bool StartPicture();
    bool FindNextScan();
    void DecodeScan();
    void StartTile();
    void Transform(const Rect& span);

    ByteReader& in_;
    JpegParams& params_;
    PixelLayout layout_;
    Geometry geometry_;
    Rect region_;
    Painter painter_;
    ScanDecoder scans_;
    Progression progression_;
    std::array<Dequantiser, kMaxComponents> dequantisers_;
    CoefficientStore store_;
    size_t tilesStarted_ = 0;
    bool begun_ = false;
    bool ended_ = false;
};

}  // namespace mivo::jpeg
