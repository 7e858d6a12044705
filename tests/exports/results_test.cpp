// Results that differ from one export to its neighbours, each as the export's header gives it.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

#include "support/dibs.h"
#include "support/format_cases.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// 16 pixels of 24 bits make 48 bytes a line, so 47 strip bytes hold no whole line, while 8 * 48
// holds eight and leaves an unknown type as the only mistake.
int StartCompressBuffer(unsigned stripBytes, unsigned type) {
    constexpr auto kDiscard = [](BitmapRecord*, unsigned char*, unsigned, void*) { return int{StatusOk}; };
    Bitmap picture = MakePicture(16, 16, {24, OrderBgr, ViewTopDown});  // 48 bytes a line
    unsigned char output[4096];
    const int status = MV_StartCompressBuffer(&picture, kDiscard, stripBytes, sizeof output, output, type, 50, nullptr);
    // Ended whether or not the start succeeded, before the picture and the output buffer go out of
    // scope. The status returned is the one from the start.
    MV_EndCompressBuffer();
    return status;
}

// Just 16 bytes of pixels follow the 40-byte header, whatever size it claims, so impossible sizes
// must be refused from the header alone. At 3 bytes a pixel, 0x55555556 pixels need 0x100000002
// bytes, which 32 bits would cut down to 2, a line that seems to fit. INT_MIN lines have no
// positive counterpart in an int.
int ChangeFromDib(BitmapRecord* bitmap, int width, int height) {
    HGLOBAL dib = ToGlobal(PackDib({40, width, height, 1, 24}, std::vector<uint8_t>(16)));
    const int status = MV_ChangeFromDIB(bitmap, dib);
    // A refused DIB still belongs to the caller. After success it is left to the bitmap and must
    // not be freed here.
    if (status != StatusOk) GlobalFree(dib);
    return status;
}

int SaveBitmap(int format, int bits) {
    Bitmap picture = MakePicture(5, 4);
    return MV_SaveBitmap("out", &picture, format, bits, 0);
}

// EPS and fax files are made grey or a fax page before anything else, which leaves the depth to their writers.
bool IsConvertedByItself(int format) {
    return format == FmtEps || format == FmtWfxG3 || format == FmtWfxG4;
}

// The result that every format of the kind gives, or the first that differs.
int SaveEveryFormat(int bits, bool convertedByItself) {
    std::optional<int> first;
    for (const FormatCase& format : FormatCases()) {
        for (const SaveCase& save : format.saves) {
            // Each run covers one kind only, as the two kinds answer the same bad depth
            // differently: 3 bits give ErrBadParameter in general, but ErrBitsPerPixel for EPS and
            // fax files.
            if (IsConvertedByItself(save.format) != convertedByItself) continue;
            // A new picture for each save, so that nothing one writer does to it can affect the
            // next.
            Bitmap picture = PictureFor(format, {24});
            const int status = MV_SaveBitmap("out", &picture, save.format, bits, save.quality);
            // The test compares a single number for the whole kind, so a format that disagrees is
            // reported here by name.
            if (first && status != *first) {
                ADD_FAILURE() << format.name << " " << save.format << " gives " << status;
                return status;
            }
            first = status;
        }
    }
    // If no format were of this kind the result would be StatusOk, which is not what the table
    // expects, so an empty selection fails too.
    return first.value_or(StatusOk);
}

TEST(Exports, GiveTheResultsThatTheirHeadersDocument) {
    Bitmap picture = MakePicture(5, 4);
    WriteFileBytes("picture.bmp", Saved(picture, FmtBmp));
    WriteFileBytes("picture.gif", Saved(picture, FmtGif, 8));
    // Allocated and then freed, so the record has been in use but holds no pixels. The two colour
    // exports below answer it differently, with ErrNoBitmap and ErrBadParameter.
    Bitmap freed = MakePicture(5, 4, {8});
    MV_FreeBitmap(&freed);
    Bitmap bitmap;
    FileInfoRecord info;
    // The calls are stored as functions and made only in the loop at the end, one row at a time;
    // those that capture by reference rely on the locals above. Some rows fix which check comes
    // first: MV_FileInfo of a missing file into NULL gives ErrBadParameter, not ErrOpen. Others
    // separate nothing found from failure: a GIF file without the comment gives 0, a missing file
    // ErrOpen.
    const struct {
        const char* call;
        std::function<int()> make;
        int result;
    } kCalls[] = {
        {"MV_StartCompressBuffer without strip bytes", [] { return StartCompressBuffer(0, CompressJfif); },
         ErrBadImageSize},
        {"MV_StartCompressBuffer with strips of no whole line", [] { return StartCompressBuffer(47, CompressJfif); },
         ErrJpegBandSize},
        {"MV_StartCompressBuffer with an unknown type", [] { return StartCompressBuffer(8 * 48, 7); }, ErrBadParameter},
        {"MV_CompressALL with an unknown type", [] { return MV_CompressALL("picture.bmp", "out", 7, 50, 0); },
         ErrBadParameter},
        {"MV_CompressBMP with an unknown type", [] { return MV_CompressBMP("picture.bmp", "out", 7, 50, 0); },
         ErrBadParameter},
        {"MV_ColorResolution of a freed bitmap",
         [&] { return MV_ColorResolution(&freed, 4, ColorResFixedPalette, nullptr, nullptr); }, ErrNoBitmap},
        {"MV_ColorResBitmap of a freed bitmap",
         [&] { return MV_ColorResBitmap(&freed, &freed, 4, ColorResFixedPalette, nullptr, 0, nullptr, nullptr); },
         ErrBadParameter},
        {"MV_ChangeFromDIB into NULL", [] { return ChangeFromDib(nullptr, 1, 1); }, ErrBadParameter},
        {"MV_ChangeFromDIB of 0x7FFFFFFF pixels a line", [&] { return ChangeFromDib(&bitmap, INT_MAX, 1); },
         ErrBadImageSize},
        {"MV_ChangeFromDIB of 0x55555556 pixels a line", [&] { return ChangeFromDib(&bitmap, 0x55555556, 1); },
         ErrBadImageSize},
        {"MV_ChangeFromDIB of INT_MIN lines", [&] { return ChangeFromDib(&bitmap, 1, INT_MIN); }, ErrBadImageSize},
        {"MV_SaveBitmap at 3 bits", [] { return SaveEveryFormat(3, false); }, ErrBadParameter},
        {"MV_SaveBitmap at -1 bits", [] { return SaveEveryFormat(-1, false); }, ErrBadParameter},
        {"MV_SaveBitmap at 1000 bits", [] { return SaveEveryFormat(1000, false); }, ErrBadParameter},
        {"MV_SaveBitmap as EPS or a fax file at 3 bits", [] { return SaveEveryFormat(3, true); }, ErrBitsPerPixel},
        {"MV_SaveBitmap as GIF at 16 bits", [] { return SaveBitmap(FmtGif, 16); }, ErrBitsPerPixel},
        {"MV_ReadFileComment of a missing file", [] { return MV_ReadFileComment("nosuch", CmtArtist, nullptr, 0); },
         ErrOpen},
        {"MV_ReadFileComment of a GIF file", [] { return MV_ReadFileComment("picture.gif", CmtArtist, nullptr, 0); },
         0},
        {"MV_FileInfo of a missing file into NULL", [] { return MV_FileInfo("nosuch", nullptr); }, ErrBadParameter},
        {"MV_FileInfo of a file into NULL", [] { return MV_FileInfo("picture.bmp", nullptr); }, ErrBadParameter},
        {"MV_FileInfo of a missing file", [&] { return MV_FileInfo("nosuch", &info); }, ErrOpen},
    };
    // The text of the row goes into the message, as all rows share this one line.
    for (const auto& [call, make, result] : kCalls) EXPECT_EQ(make(), result) << call;
}

}  // namespace
}  // namespace mivo::test
