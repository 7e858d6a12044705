// What each kind of metafile record must hold for GDI to read nothing beyond it. The layouts are those of [MS-WMF] 2.3.
#include <algorithm>

#include "formats/wmf.h"

namespace mivo {
namespace {

constexpr int kObjectCountOffset = 10;
constexpr int kSetAbortProc = 9;  // the escape with which older systems run the record's data as code

// More than the parameters of any record of a fixed size, which therefore need no check of their own.
constexpr size_t kPaddingSize = 128;

// Only the low byte of a function says what a record does: a player may ignore the other ([MS-WMF] 2.1.1.1).
constexpr int KindOf(int function) {
    return LOBYTE(function);
}

// A record's parameters.
struct Parameters {
    ByteSpan bytes;

    int64_t Count() const { return std::ssize(bytes) / 2; }
    int64_t operator[](int64_t index) const { return LoadUnaligned<uint16_t>(From(index, 2).data()); }

    ByteSpan From(int64_t index, size_t atLeast) const {
        Require(2 * index + static_cast<int64_t>(atLeast) <= std::ssize(bytes), ErrBadFormat);
        return bytes.subspan(static_cast<size_t>(2 * index));
    }
};

BITMAPINFOHEADER DibHeaderAt(Parameters parameters, int first) {
    const auto core = LoadUnaligned<BITMAPCOREHEADER>(parameters.From(first, sizeof(BITMAPCOREHEADER)).data());
    if (core.bcSize == sizeof core) return {sizeof core, core.bcWidth, core.bcHeight, 1, core.bcBitCount};
    return LoadUnaligned<BITMAPINFOHEADER>(parameters.From(first, sizeof(BITMAPINFOHEADER)).data());
}

// Where the DIB that begins at parameter `first` ends. With a `usage`, its colour table holds palette indices.
int64_t DibEnd(Parameters parameters, int first, int64_t usage, int64_t mostRows = INT_MAX) {
    const BITMAPINFOHEADER dib = DibHeaderAt(parameters, first);
    const int64_t colors = dib.biClrUsed == 0 && dib.biBitCount <= 8 ? 1 << dib.biBitCount : dib.biClrUsed;
    const int entrySize = usage != 0 ? 2 : dib.biSize == sizeof(BITMAPCOREHEADER) ? 3 : 4;
    const int masksSize = dib.biCompression == BI_BITFIELDS && dib.biSize == sizeof dib ? 12 : 0;
    const int64_t stride = CheckedSize(CeilDiv(int64_t{dib.biWidth} * dib.biBitCount, 32) * 4, ErrBadFormat);
    const bool plain = dib.biCompression == BI_RGB || dib.biCompression == BI_BITFIELDS;
    const int64_t pixelsSize = plain ? stride * std::min(std::abs(int64_t{dib.biHeight}), mostRows) : dib.biSizeImage;
    return first + CeilDiv(int64_t{dib.biSize} + masksSize + colors * entrySize + pixelsSize, 2);
}

// The same for a device-dependent bitmap, whose header is followed by `spare` words before the pixels.
int64_t BitmapEnd(Parameters parameters, int first, int spare = 0) {
    enum { kWidth = 1, kHeight, kPlanesAndBits = 4, kHeaderWords };
    const int64_t depth = parameters[first + kPlanesAndBits];
    const int64_t rowWords = CeilDiv(parameters[first + kWidth] * HIBYTE(depth), 16);
    return first + kHeaderWords + spare + rowWords * LOBYTE(depth) * parameters[first + kHeight];
}

// The block transfers have no picture when they are as long as the high byte of their function says.
int64_t TransferEnd(Parameters parameters, int function) {
    constexpr int kAfterBitBlt = 8, kAfterStretchBlt = 10;
    if (parameters.Count() == HIBYTE(function)) return 0;
    switch (KindOf(function)) {
        case KindOf(MetaBitBlt): return BitmapEnd(parameters, kAfterBitBlt);
        case KindOf(MetaStretchBlt): return BitmapEnd(parameters, kAfterStretchBlt);
        case KindOf(MetaDibBitBlt): return DibEnd(parameters, kAfterBitBlt, 0);
        default: return DibEnd(parameters, kAfterStretchBlt, 0);
    }
}

int64_t PolygonsEnd(Parameters parameters) {
    int64_t points = 0;
    for (int i = 1; i <= parameters[0]; ++i) points += parameters[i];
    return 1 + parameters[0] + 2 * points;
}

// A scan is a count, its top and bottom, that many edges, and the count again.
int64_t RegionEnd(Parameters parameters) {
    enum { kScanCount = 5, kFirstScan = 11, kWordsBesideEdges = 4 };
    int64_t end = kFirstScan;
    for (int scan = 0; scan < parameters[kScanCount]; ++scan) end += parameters[end] + kWordsBesideEdges;
    return end;
}

int64_t ParametersNeeded(int function, Parameters p) {
    switch (KindOf(function)) {
        case KindOf(MetaPolygon):
        case KindOf(MetaPolyline): return 1 + 2 * p[0];
        case KindOf(MetaPolyPolygon): return PolygonsEnd(p);
        case KindOf(MetaTextOut): return 1 + CeilDiv(p[0], 2);
        case KindOf(MetaExtTextOut): return 4 + CeilDiv(p[2], 2);
        case KindOf(MetaCreatePalette):
        case KindOf(MetaSetPaletteEntries):
        case KindOf(MetaAnimatePalette): return 2 + 2 * p[1];
        case KindOf(MetaEscape): return p[0] == kSetAbortProc ? INT64_MAX : 2 + CeilDiv(p[1], 2);
        case KindOf(MetaDibCreatePatternBrush): return DibEnd(p, 2, p[1]);
        case KindOf(MetaCreatePatternBrush): return BitmapEnd(p, 0, 11);
        case KindOf(MetaCreateRegion): return RegionEnd(p);
        case KindOf(MetaBitBlt):
        case KindOf(MetaStretchBlt):
        case KindOf(MetaDibBitBlt):
        case KindOf(MetaDibStretchBlt): return TransferEnd(p, function);
        case KindOf(MetaSetDibToDevice): return DibEnd(p, 9, p[0], p[1]);
        case KindOf(MetaStretchDib): return DibEnd(p, 11, p[2]);
        default: return 0;
    }
}

// The greatest index into the table of objects that the record uses, or -1.
int64_t LastObjectUsed(int function, Parameters p) {
    switch (KindOf(function)) {
        case KindOf(MetaSelectObject):
        case KindOf(MetaDeleteObject):
        case KindOf(MetaSelectPalette):
        case KindOf(MetaSelectClipRegion):
        case KindOf(MetaInvertRegion):
        case KindOf(MetaPaintRegion): return p[0];
        case KindOf(MetaFillRegion):
        case KindOf(MetaFrameRegion): return std::max(p[0], p[1]);
        default: return -1;
    }
}

}  // namespace

void VetMetafile(Bytes& metafile, bool scaled) {
    constexpr size_t kRecordHeaderSize = size_t{2} * kRecordHeaderWords;
    ByteSpan rest = ByteSpan(metafile).subspan(size_t{2} * kMetaHeaderWords);
    int64_t objects = LoadUnaligned<uint16_t>(&metafile[kObjectCountOffset]);
    while (rest.size() >= kRecordHeaderSize) {
        const size_t words = LoadUnaligned<uint32_t>(rest.data());
        const int function = LoadUnaligned<uint16_t>(&rest[4]);
        if (function == MetaEnd) break;
        Require(words >= kRecordHeaderWords && words <= rest.size() / 2, ErrBadFormat);
        const Parameters parameters = {rest.first(2 * words).subspan(kRecordHeaderSize)};
        Require(ParametersNeeded(function, parameters) <= parameters.Count(), ErrBadFormat);
        objects = std::max(objects, LastObjectUsed(function, parameters) + 1);
        const bool setsMapMode = KindOf(function) == KindOf(MetaSetMapMode);
        if (scaled && setsMapMode && parameters[0] == MapText) parameters.bytes[0] = MapAnisotropic;
        rest = rest.subspan(2 * words);
    }
    Require(objects <= UINT16_MAX, ErrBadFormat);

    const size_t end = metafile.size() - rest.size();
    metafile.resize(end);
    metafile.resize(end + kPaddingSize);
    metafile[end] = kRecordHeaderWords;  // an end record
    StoreUnaligned(&metafile[kObjectCountOffset], static_cast<uint16_t>(objects));
    StoreUnaligned(&metafile[kMetaSizeOffset], static_cast<uint32_t>(metafile.size() / 2));
}

}  // namespace mivo
