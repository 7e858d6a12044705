// The bilevel file: a header that it shares with the JPEG-based container, and rows coded in storage order.
#include "codecs/bilevel_coder.h"
#include "codecs/codecs.h"
#include "core/settings.h"
#include "fileio/color_table.h"
#include "fileio/loader.h"
#include "fileio/save.h"

namespace mivo {
namespace {

constexpr std::string_view kMagic = "MIVO";
// ReadHeader skips these twelve bytes by their count alone and WriteHeader writes them as they
// stand, so a change of length here moves the later fields in both.
constexpr uint8_t kUnreadFields[] = {0, 1, 3, 0, 0, 2, 0, 3, 0, 0, 0, 0};

// Reading accepts more than WriteFile sets: one bit of either Any mask is enough, while the writer
// uses just 0x01 and 0x40.
enum HeaderFlags {
    ZeroIsWhite = 0x01,
    AnyZeroIsWhite = 0x0F,
    TopDown = 0x20,
    WideTopTier = 0x40,
    AnyWideTopTier = 0xC0,
};

struct MivoBilevelHeader {
    int width;
    int height;
    int flags;
    int mode;

    int View() const { return flags & TopDown ? ViewTopDown : ViewBottomUp; }

    Palette Colors() const { return flags & AnyZeroIsWhite ? kWhiteBlack : kBlackWhite; }

    // The mode is checked here and not in ReadHeader, so a file with an unknown mode can still be
    // described, but not decoded. The size is a parameter because Bilevel1BitDecodeFile passes
    // that of the bitmap.
    BilevelPage Page(int pageWidth, int pageHeight) const {
        Require(mode <= BilevelThinnest, ErrBadFormat);
        const int topTierBits = flags & AnyWideTopTier ? BilevelCodes::kTopTierBits : BilevelCodes::kNarrowTopTierBits;
        return {pageWidth, pageHeight, mode, topTierBits};
    }
};

MivoBilevelHeader ReadHeader(ByteReader& in) {
    Require(in.Match(kMagic), ErrBadFormat);
    in.Skip(sizeof kUnreadFields);
    const int width = in.U16();
    const int height = in.U16();
    Require(in.U8() == 1, ErrBadFormat);  // bits per pixel
    // Braces evaluate from left to right, so the flags byte is read before the two bytes of the
    // mode.
    return {width, height, in.U8(), in.U16()};
}

void WriteHeader(ByteWriter& out, const MivoBilevelHeader& header) {
    out.Text(kMagic);
    out.Write(kUnreadFields);
    out.U16(header.width);
    out.U16(header.height);
    out.U8(1);  // bits per pixel
    out.U8(header.flags);
    out.U16(header.mode);
}

bool Mivo1BitFileInfo(ByteReader& in, FileInfoRecord& info) {
    const MivoBilevelHeader header = ReadHeader(in);
    Describe(info, FmtMivoBilevel, header.width, header.height, 1, "MIVO Proprietary");
    info.ImageBytes = GetBytesPerLine(header.width, 1) * header.height;
    info.ViewPerspective = header.View();
    info.ColourOrder = OrderRgb;
    return true;
}

void Mivo1BitLoadFile(ByteReader& in, Loader& out) {
    const MivoBilevelHeader header = ReadHeader(in);
    // Built before Begin, so an unknown mode is refused before the loader has been given anything.
    const BilevelPage page = header.Page(header.width, header.height);
    out.Begin({.format = FmtMivoBilevel,
               .width = header.width,
               .height = header.height,
               .bits = 1,
               .view = header.View(),
               .palette = header.Colors(),
               .resolution = Resolution{}});
    DecodeBilevel(page, in, [&](ByteView row) { out.Deliver(row); });
}

// `rows` must give lines of one bit, as the caller's changed request asks. The page keeps the
// default top tier of 6 bits, and WideTopTier tells the reader so; the two must change together.
void WriteFile(const SaveJob& job, SaveRows& rows, ByteWriter& out) {
    const BitmapRecord& bitmap = job.Bitmap();
    const BilevelPage page = {job.Width(), job.Height(), job.Request().quality};
    const int view = bitmap.ViewPerspective == ViewBottomUp ? 0 : TopDown;
    WriteHeader(out, {page.width, page.height, WideTopTier | view | (rows.ZeroIsBlack() ? 0 : ZeroIsWhite), page.mode});
    EncodeBilevel(page, [&](int row) { return rows.Line(StorageRow(bitmap, row)); }, out);
}

void Bilevel1BitEncodeFile(SaveJob& job) {
    SaveRequest request = job.Request();
    // The quality of the request is the coding mode here, and goes into the header unchanged.
    Require(request.quality >= BilevelLossless && request.quality <= BilevelThinnest, ErrBadParameter);
    job.RequireSizeUpTo(UINT16_MAX, UINT16_MAX);
    request.bits = 1;
    SaveRows rows(SaveJob(job.File(), job.Bitmap(), request));
    // No run is longer than its row, so up to this width coding cannot throw ErrBadImageSize and
    // may go straight to the file. A row of 40000 pixels could hold a run of 35000, which does
    // throw.
    if (job.Width() <= BilevelCodes::kLongestRun) return WriteFile(job, rows, job.Create(OpenMode::CreateWriteOnly));

    // Only coding tells whether a run is too long, and the file must not be touched until then.
    const Draft draft([&](ByteWriter& out) { WriteFile(job, rows, out); });
    job.Create(OpenMode::CreateWriteOnly).Write(draft.Written());
}

void Bilevel1BitDecodeFile(const char* fileName, BitmapRecord& bitmap) {
    FileStream file(fileName);
    Require(file.Open(OpenMode::Read), ErrCreate);
    ByteReader in(file);
    const MivoBilevelHeader header = ReadHeader(in);
    if (!IsAllocated(bitmap)) {
        InitBitmap(bitmap, header.width, header.height, 1);
        AllocateStorage(bitmap);
    }
    Require(bitmap.BitsPerPixel == 1, ErrBitsPerPixel);
    // A bitmap allocated above has the header's size; one that came with storage is decoded at its
    // own.
    const BilevelPage page = header.Page(bitmap.Width, bitmap.Height);

    const Palette colors = header.Colors();
    UsePalette(bitmap, CreatePaletteFromRgbQuads(PaletteView(colors).first(ColorsAtDepth(1))));
    bitmap.ViewPerspective = header.View();
    bitmap.InfoHeader = {.biSize = sizeof(BITMAPINFOHEADER), .biPlanes = 1};
    SetSize(bitmap, page.width, page.height);

    // Runs after success and after a decoding error alike, once `rows` is destroyed, since locals
    // go in reverse order. An error raised further up leaves without it.
    const ScopeExit release([&] { ReleaseStorage(bitmap); });
    BitmapRows rows(bitmap);
    int row = 0;
    // Rows are written in the order in which they were coded; ViewPerspective, set above, says
    // which way up they are.
    DecodeBilevel(page, in, [&](ByteView pixels) { rows.Write(row++, pixels); });
}

}  // namespace

const Format kBilevel = {.probe = Mivo1BitFileInfo,
                         .reads = {FmtMivoBilevel},
                         .read = Mivo1BitLoadFile,
                         .writes = {FmtMivoBilevel},
                         .write = Bilevel1BitEncodeFile};

}  // namespace mivo

using namespace mivo;

int MV_API MV_CompressBitmap1Bit(BitmapRecord* bitmap, const char* fileName, int format) {
    const unsigned flags = SaveFlagKeepPalette | (WantedPage() > 1 ? SaveFlagAppend : 0);
    return SaveFormatBitmap(fileName, bitmap, {format, 1, BilevelLossless, flags});
}

int MV_API MV_DecompressBitmap1Bit(const char* fileName, BitmapRecord* bitmap) {
    return Guard([&] {
        BitmapRecord& record = Required(bitmap, ErrNoBitmap);
        FileInfoRecord info;
        // Whatever status MV_FileInfo fails with becomes ErrBadFormat. After that an 8-bit file
        // gives ErrBitsPerPixel in any format, and a 1-bit file that is neither TIFF nor bilevel
        // gives StatusFailed.
        Require(MV_FileInfo(fileName, &info) == StatusOk, ErrBadFormat);
        Require(info.BitsPerPixel == 1, ErrBitsPerPixel);
        if (info.Format == FmtTiff) return Check(MV_LoadTIFBitmap(fileName, bitmap));
        Require(info.Format == FmtMivoBilevel, StatusFailed);
        Bilevel1BitDecodeFile(fileName, record);
    });
}
