// The calls that chain a load and a save, and image operations by number.
#include <algorithm>

#include "core/bitmap.h"
#include "fileio/save.h"
#include "jpeg/writer.h"
#include "library/conversions.h"

namespace mivo {
namespace {

// clang-format off
constexpr Conversion kConversions[] = {
    {0, FmtTga, 8}, {1, FmtTga, 16}, {2, FmtTga, 24}, {3, FmtTga, 32},
    {130, FmtTiff, 1}, {7, FmtTiff, 8}, {16, FmtTiff, 16}, {8, FmtTiff, 24},
    {131, FmtTiffLzw, 1}, {30, FmtTiffLzw, 8}, {31, FmtTiffLzw, 16}, {32, FmtTiffLzw, 24},
    {140, FmtTiffCcittMh, 1}, {141, FmtTiffFaxG3, 1}, {142, FmtTiffFaxG3_2D, 1}, {143, FmtTiffFaxG4, 1},
    {150, FmtCals, 1}, {151, FmtMacPaint, 1}, {152, FmtGemImg, 1}, {153, FmtMsp, 1},
    {160, FmtWpg, 1}, {161, FmtWpg, 4}, {162, FmtWpg, 8},
    {170, FmtSunRaster, 1}, {171, FmtSunRaster, 4}, {172, FmtSunRaster, 8}, {173, FmtSunRaster, 24},
    {174, FmtSunRaster, 32},
    {180, FmtPict, 1}, {181, FmtPict, 4}, {182, FmtPict, 8}, {183, FmtPict, 24},
    {132, FmtBmp, 1}, {4, FmtBmp, 4}, {5, FmtBmp, 8}, {24, FmtBmp, 24},
    {133, FmtBmpOs2, 1}, {104, FmtBmpOs2, 4}, {108, FmtBmpOs2, 8}, {124, FmtBmpOs2, 24},
    {134, FmtPcx, 1}, {135, FmtPcx, 4}, {9, FmtPcx, 8}, {11, FmtPcx, 24},
    {10, FmtGif, 8},
    {13, FmtWmf, 1}, {14, FmtWmf, 8}, {15, FmtWmf, 24},
    {12, FmtEps, 8},
    {190, FmtBmpOs2v2, 1}, {191, FmtBmpOs2v2, 4}, {192, FmtBmpOs2v2, 8}, {193, FmtBmpOs2v2, 24},
};
// clang-format on

struct Target {
    const char* name;
    int format;
    int bits;
    int quality = 0;
    // Both sides must be nonzero for a resize; otherwise LoadAndSave keeps the picture's own size.
    int width = 0;
    int height = 0;
};

// The order is the one the picture is loaded in; MV_ConvertFile asks for RGB and the other callers
// for BGR.
void LoadAndSave(const char* source, ChannelOrder order, const Target& target) {
    OwnedBitmap bitmap;
    Check(MV_LoadBitmap(source, &bitmap, 0, order));
    if (target.width != 0 && target.height != 0 && (target.width != bitmap.Width || target.height != bitmap.Height)) {
        // Resized as loaded, before the save brings the picture to the target's depth.
        Check(MV_SizeBitmap(&bitmap, target.width, target.height));
    }
    Check(MV_SaveBitmap(target.name, &bitmap, target.format, target.bits, target.quality));
}

// Metafiles are not written at 1 bit, so that row's black and white picture is stored at 8.
void ConvertByRow(const char* source, const char* destination, const Conversion& row) {
    // Of the table's rows only type 13 gets past this.
    if (row.format != FmtWmf || row.bits != 1) {
        return LoadAndSave(source, OrderBgr, {destination, row.format, row.bits});
    }
    OwnedBitmap bitmap;
    Check(MV_LoadBitmap(source, &bitmap, 0, OrderBgr));
    // The picture is reduced in place to two fixed colours, and that look survives the save at 8
    // bits.
    ConvertToDepth(bitmap, bitmap, 1, ColorResFixedPalette);
    Check(MV_SaveBitmap(destination, &bitmap, FmtWmf, 8, 0));
}

// The reverse of FormatOfType, found by trying each type. The second container format comes first
// because FormatOfType never yields it, so the loop could not find it. An empty result means the
// format is outside the JPEG family.
std::optional<unsigned> CompressionTypeOf(int format) {
    if (format == FmtMivoJpegAlt) return CompressContainer;
    for (unsigned type = CompressContainer; type <= CompressTiffJpeg2x1; ++type) {
        if (jpeg::FormatOfType(type) == format) return type;
    }
    return std::nullopt;
}

// The result of one of the file compressors, if one can do the job.
std::optional<int> ConvertFileShortcut(const char* source, const Target& target) {
    FileInfoRecord info;
    // A source that cannot be examined ends the conversion here, with no attempt to load it.
    Check(MV_FileInfo(source, &info));
    const std::optional<unsigned> type = CompressionTypeOf(target.format);
    // The compressors are used for 24-bit sources only. The target's bits are not looked at on
    // this way, since the compressor chooses the stored depth.
    if (!type || info.BitsPerPixel != 24) return std::nullopt;
    switch (info.Format) {
        // An error code is returned as a result too. Only an empty optional sends the caller on to
        // load and save, so a compressor that fails is not followed by a second attempt.
        case FmtTiff: return MV_CompressTIF(source, target.name, *type, target.quality, 0);
        case FmtTga: return MV_CompressTGA(source, target.name, *type, target.quality, 0, 0);
        case FmtBmp: return MV_CompressBMP(source, target.name, *type, target.quality, 0);
        default: return std::nullopt;
    }
}

void ConvertFile(const char* source, const Target& target) {
    // The file compressors cannot resize. If just one side is 0 the shortcut is passed over,
    // though the size still stays as it is.
    const bool ownSize = target.width == 0 && target.height == 0;
    const std::optional<int> result = ownSize ? ConvertFileShortcut(source, target) : std::nullopt;
    result ? Check(*result) : LoadAndSave(source, OrderRgb, target);
}

// The caller's own dither method is lost: Burkes is set for the conversion and stays in the
// record, whatever the result.
int ChangeDepth(BitmapRecord* bitmap, int bits, ColorResFlag palette) {
    Required(bitmap, ErrNoBitmap).DitherMethod = DitherBurkes;
    const int result = MV_ColorResolution(bitmap, bits, palette, nullptr, nullptr);
    bitmap->DitherMethod = DitherBurkes;  // the record is a new one by now
    return result;
}

int Process(BitmapRecord* bitmap, int operation, const int* params) {
    // The parameters are looked at only when an operation needs one. Flip, reverse, grey scale and
    // halftone therefore work with a null pointer, and the others are refused.
    const auto param = [&](ProcessParam index) { return (&Required(params))[index]; };
    switch (operation) {
        case ProcessRotate: return MV_RotateBitmap(bitmap, param(ProcessParamAngle), param(ProcessParamResize));
        case ProcessFlip: return MV_FlipBitmap(bitmap);
        case ProcessSize: return MV_SizeBitmap(bitmap, param(ProcessParamWidth), param(ProcessParamHeight));
        case ProcessReverse: return MV_ReverseBitmap(bitmap);
        case ProcessIntensity: return MV_ChangeBitmapIntensity(bitmap, param(ProcessParamIntensity));
        case ProcessFixedPalette: return ChangeDepth(bitmap, param(ProcessParamBits), ColorResFixedPalette);
        case ProcessOptimisedPalette: return ChangeDepth(bitmap, param(ProcessParamBits), ColorResOptimisedPalette);
        case ProcessGrayScale: return MV_GrayScaleBitmap(bitmap);
        case ProcessHalfTone: return MV_HalfToneBitmap(bitmap, ScreenOrderedDither);
        // An unknown number leaves the bitmap alone and comes back as the result.
        default: return operation;
    }
}

}  // namespace

std::optional<Conversion> FindConversion(int type) {
    // The rows are grouped by format and not sorted by type, so the search has to be linear. Type
    // 7 gives TIFF at 8 bits and type 24 gives BMP at 24. Each type must stay unique, as the first
    // match wins.
    const Conversion* row = std::ranges::find(kConversions, type, &Conversion::type);
    return row != std::end(kConversions) ? std::optional(*row) : std::nullopt;
}

}  // namespace mivo

using namespace mivo;

// Always loads and saves, even where MV_ConvertFile would use a file compressor. The sizes stand
// before bits and quality here and after them there, so the two argument lists cannot be
// exchanged.
int MV_API MV_FileConvert(const char* source, const char* destination, int format, int width, int height, int bits,
                          int quality) {
    return Guard([&] { LoadAndSave(source, OrderBgr, {destination, format, bits, quality, width, height}); });
}

int MV_API MV_ConvertFile(const char* source, const char* destination, int format, int bits, int quality, int width,
                          int height) {
    return Guard([&] { ConvertFile(source, {destination, format, bits, quality, width, height}); });
}

int MV_API MV_DecompressALL(const char* source, const char* destination, int type) {
    const std::optional<Conversion> row = FindConversion(type);
    // An unknown type is refused before the source is touched.
    if (!row) return ErrBadParameter;
    return Guard([&] { ConvertByRow(source, destination, *row); });
}

int MV_API MV_ProcessBitmap(BitmapRecord* bitmap, int operation, const int* params) {
    // Guard also turns a missing parameter array into an error code.
    return Guard([&] { return Process(bitmap, operation, params); });
}
