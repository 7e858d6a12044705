// The rows of a page's strips or tiles, whatever their compression, fill order, predictor and planes.
#pragma once

#include "formats/lzw.h"
#include "formats/tiff/ccitt.h"
#include "formats/tiff/page.h"

namespace mivo::tiff {

// Decompresses one plane. It has a reader of its own, so that the planes of a page can be read side by side.
class PlaneDecoder : Pinned {
public:
    PlaneDecoder(Stream& file, const Page& page);

    void Start(FileRange unit);
    void DecodeRow(ByteSpan row);

    // Only known of the compressions that do not read ahead.
    bool Exhausted() const;

private:
    void StartLzw();

    const Page& page_;
    ByteReader in_;
    std::optional<CcittDecoder> ccitt_;
    std::optional<LzwDecoder<kTiffLzw>> lzw_;
    std::optional<LzwDecoder<kOldTiffLzw>> oldLzw_;
};

class UnitReader : Pinned {
public:
    static constexpr int kMaxPlanes = 4;

    // `units` are those of the first plane, then those of the second, and so on.
    UnitReader(ByteReader& in, const Page& page, std::span<const FileRange> units);

    size_t Count() const { return units_.size() / planeCount_; }

    // ErrRead if the page has no such unit.
    void Start(size_t unit);
    bool Exhausted() const { return planes_[0]->Exhausted(); }

    // As a bitmap has it: 12-bit grey as 8 bits, and CMYK as R, G, B, 0. Good until the next call.
    ByteView NextRow();

private:
    // The file with the bits of each byte the other way round.
    struct ReversedStream final : Stream {
        explicit ReversedStream(Stream& file) : inner(file) {}
        size_t ReadAt(int64_t offset, ByteSpan bytes) override;
        int64_t Size() override { return inner.Size(); }

        Stream& inner;
    };

    void ReadSamples(PlaneDecoder& plane, ByteSpan samples) const;
    void Interleave();

    const Page& page_;
    std::span<const FileRange> units_;
    std::endian byteOrder_;
    int planeCount_;
    ReversedStream reversed_;
    std::array<Owned<PlaneDecoder>, kMaxPlanes> planes_;
    Bytes row_;
    Bytes planeRow_;
};

}  // namespace mivo::tiff
