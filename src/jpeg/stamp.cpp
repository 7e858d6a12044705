// Stamps: from a bitmap into a file, and back.
#include "core/lines.h"
#include "core/progress.h"
#include "fileio/color_table.h"
#include "fileio/save.h"
#include "jpeg/jpeg_file.h"
#include "jpeg/markers.h"
#include "jpeg/stamp_block.h"
#include "jpeg/writer.h"

namespace mivo::jpeg {
namespace {

struct StampRequest {
    Size size;
    int bits;
    int palette;
};

int FormatWithStamp(unsigned type) {
    Require(type == CompressContainer || type == CompressJfif || type == CompressJfif2x2 || type == CompressJfif2x1,
            ErrNotSupported);
    return FormatOfType(type);
}

// Whatever the variant, the stamp must be one that a JFXX segment could hold.
void CheckFits(const StampRequest& request) {
    constexpr int kSegmentOverhead = 10;
    Require(request.bits == 8 || request.bits == 24, ErrBadParameter);
    // The casts lose nothing only because the caller has already held both sides to 0 to 255;
    // unchecked, a width of 257 would pass as 1.
    const StampBlock block = {static_cast<uint8_t>(request.size.width), static_cast<uint8_t>(request.size.height),
                              static_cast<uint8_t>(request.bits)};
    // At 24 bits, 255 by 85 pixels take 65025 bytes and fit, while 255 by 86 take 65790 and do
    // not. At 8 bits the palette counts too, so 253 lines are the most at full width.
    Require(block.width != 0 && block.height != 0 && block.BodySize() + kSegmentOverhead <= UINT16_MAX,
            ErrBadImageSize);
}

// Goes through 24-bit colour or 8-bit grey first, so that resampling mixes levels and not palette
// indices, and takes on the requested depth last.
void MakeStamp(BitmapRecord& bitmap, bool grey, const StampRequest& request, BitmapRecord& stamp) {
    const SuspendedProgress quiet;
    if (grey) {
        ConvertToGrey(bitmap, 8, stamp);
    } else {
        ConvertToDepth(bitmap, stamp, 24, ColorResOrderRgb);
    }
    Check(MV_ResampleBitmap(&stamp, request.size.width, request.size.height));
    // Every value but StampOptimisedPalette means the fixed palette; an unknown one is not
    // refused.
    const unsigned palette = request.palette == StampOptimisedPalette ? ColorResOptimisedPalette : ColorResFixedPalette;
    ConvertToDepth(stamp, stamp, request.bits, request.bits == 8 ? palette : unsigned{ColorResOrderRgb});
}

void SaveWithStamp(BitmapRecord& bitmap, const char* fileName, int format, int quality, const StampRequest& request) {
    const bool grey = GetGreyRampKind(bitmap) != GreyRampKind::NotGrey;
    OwnedBitmap stamp;
    // Made before the file is opened, so that a failure here does not touch it. The depth follows
    // the request: a grey picture saved at 8 bits can carry a 24-bit stamp.
    MakeStamp(bitmap, grey, request, stamp);
    FileStream file(fileName);
    SaveFile(file, &bitmap, {.format = format, .bits = grey ? 8 : 24, .quality = quality, .stamp = &stamp});
}

void ReadStampBlock(ByteView block, BitmapRecord& stamp) {
    MemoryStream stream(block);
    ByteReader in(stream);
    const StampBlock shape = StampBlock::Of(in.Take(StampBlock::kHeaderSize));
    Require(shape.bits == 8 || shape.bits == 24, ErrBadFormat);
    InitBitmap(stamp, shape.width, shape.height, shape.bits);
    // Colour pixels lie red first in the block and blue first in this bitmap, hence the swap on
    // each row below.
    stamp.ColourOrder = shape.bits == 8 ? OrderRgb : OrderBgr;
    stamp.ViewPerspective = ViewTopDown;
    AllocateStorage(stamp);
    if (shape.bits == 8) UsePalette(stamp, CreatePaletteFromRgbQuads(ReadColorTable(in, kMaxColors, EntryLayout::Rgb)));
    BitmapRows rows(stamp);
    for (int row = 0; row < shape.height; ++row) {
        rows.Edit(row, [&](ByteSpan line) {
            in.Read(line.first(RowBytes(shape.width, shape.bits)));
            SwapRedBlue(line, shape.width, shape.bits);
        });
    }
}

void JpegReadFileStamp(const char* fileName, BitmapRecord& bitmap) {
    const CodecLock lock;
    InputFile file(fileName);
    // From here on the record claims no storage, even if a later step fails; the stamp is built
    // apart and moved in only when complete.
    bitmap.Flags &= ~BmpFlagAllocated;
    ByteReader in(file);
    Bytes block;
    const JpegParams params = JpegOpenReader(in, [&](int code, ByteView bytes) {
        // A later kApp0 call replaces an earlier one. The bytes must begin with the stamp's width,
        // since ReadStampBlock starts there.
        if (code == kApp0) block.assign(bytes.begin(), bytes.end());
    });
    Require(!block.empty(), ErrJpegNoStamp);

    OwnedBitmap stamp;
    ReadStampBlock(block, stamp);
    // The block holds no resolution, so the picture's own is used, but only if it has a real unit.
    if (params.density.units == DensityUnits::PerInch || params.density.units == DensityUnits::PerCentimetre) {
        stamp.XResolution = params.density.DotsPerInch().width;
        stamp.YResolution = params.density.DotsPerInch().height;
    }
    stamp.MoveTo(bitmap);
}

}  // namespace

// The reverse of ReadStampBlock; the two must change together. Each side must fit a byte, and a
// 24-bit stamp must already be red first, as rows go out without a swap. An 8-bit stamp of 10 by 4
// gives 3 + 768 + 40 = 811 bytes.
Bytes StampBlockOf(BitmapRecord& stamp) {
    const Draft block([&](ByteWriter& out) {
        for (const int field : {stamp.Width, stamp.Height, stamp.BitsPerPixel}) out.U8(field);
        if (stamp.BitsPerPixel == 8) WriteColorTable(out, ColorsOf(stamp), EntryLayout::Rgb);
        BitmapRows rows(stamp);
        for (int line = 0; line < stamp.Height; ++line) {
            out.Write(rows.Read(StorageRow(stamp, line)).first(RowBytes(stamp.Width, stamp.BitsPerPixel)));
        }
    });
    return {block.Written().begin(), block.Written().end()};
}

}  // namespace mivo::jpeg

using namespace mivo;
using namespace mivo::jpeg;

int MV_API MV_CompressBitmapWithStamp(BitmapRecord* bitmap, const char* fileName, unsigned type, int quality,
                                      int stampWidth, int stampHeight, int stampBits, int stampPalette) {
    return Guard([&] {
        Require(bitmap && fileName, ErrBadParameter);
        for (const int side : {stampWidth, stampHeight}) Require(side >= 0 && side <= UINT8_MAX, ErrBadImageSize);
        const int format = FormatWithStamp(type);
        const StampRequest request = {{stampWidth, stampHeight}, stampBits, stampPalette};
        CheckFits(request);
        SaveWithStamp(Allocated(bitmap, ErrBadParameter), fileName, format, quality, request);
    });
}

int MV_API MV_GetCompressFileStamp(const char* fileName, BitmapRecord* bitmap) {
    return Guard([&] { JpegReadFileStamp(fileName, Required(bitmap, ErrNoBitmap)); });
}
