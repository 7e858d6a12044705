// Writes a file of any of the three variants from lines that come one at a time, holding only a row of MCUs.
#pragma once

#include "core/palette.h"
#include "fileio/loader.h"
#include "jpeg/codec_lock.h"
#include "jpeg/encoder.h"
#include "jpeg/tiff_jpeg.h"

namespace mivo::jpeg {

// Of JFIF and TIFF.
inline constexpr int kMinQuality = 2;

// What a format identifier and a caller's quality stand for.
struct Coding {
    JpegVariant variant;
    Sampling sampling;
    int qualityFactor;
    bool halfHeight = false;
};

// ErrJpegMode for a format outside the family, ErrQuality for a quality outside the format's range.
Coding JpegMapQualityFactor(int format, int bits, int quality);

// The FileFormat of a CompressionType, or ErrBadParameter.
int FormatOfType(unsigned type);

struct WriteRequest {
    int format;
    int quality;
    Size size;
    int bits;  // of the lines: 8 is grey; 16, 24 and 32 are in OrderBgr
    Resolution resolution{};
    ByteView stamp{};                    // a StampBlock, for the container and JFIF
    PaletteView palette{};               // 256 entries, for the container
    Comments comments = Comments::None;  // for TIFF
};

// With the record's size and resolution, and nothing beside the picture.
inline WriteRequest RequestFor(const BitmapRecord& picture, int format, int quality, int bits) {
    return {format, quality, {picture.Width, picture.Height}, bits, {picture.XResolution, picture.YResolution}};
}

class JpegWriter : Pinned {
public:
    // Checks the request, so that a file need not be opened before; and holds the codec.
    explicit JpegWriter(const WriteRequest& request);

    const JpegParams& Params() const { return params_; }
    size_t LineSize() const { return lineSize_; }
    int LinesLeft() const { return request_.size.height - linesGiven_; }

    // Writes the headers. TIFF goes back to them, now and after the last line.
    void JpegCompressStart(ByteWriter& out, tiff::Placement placement = tiff::Placement::NewFile);

    // From the top down. After the last that is stored the stream is complete and flushed.
    void WriteLine(ByteView line);

    // Whether the next line is stored. One that is not may be passed empty.
    bool WantsLine() const;

private:
    void Finish();

    CodecLock lock_;
    WriteRequest request_;
    JpegParams params_;
    size_t lineSize_;
    Bytes band_;
    ByteWriter* out_ = nullptr;
    std::optional<tiff::PageWriter> page_;
    std::optional<Encoder> encoder_;
    int linesGiven_ = 0;
};

}  // namespace mivo::jpeg
