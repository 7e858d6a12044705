// Encapsulated PostScript: a text with one picture in hexadecimal digits, or a binary header with a TIFF preview.
#include <cstdio>

#include "fileio/color_table.h"
#include "fileio/load.h"
#include "fileio/save.h"
#include "formats/eps_scanner.h"
#include "formats/formats.h"

namespace mivo {
namespace {

constexpr std::string_view kBinarySignature = "\xC5\xD0\xD3\xC6";
constexpr int kBinaryHeaderSize = 30;
// Behind the signature and two pairs of offset and length, for the PostScript and the metafile: 4
// + 4 * 4 = 20.
constexpr int kPreviewFieldsOffset = 20;
constexpr std::string_view kDigits = "0123456789ABCDEF";

// ---- Reading ----

// The TIFF file that a binary header points at.
struct Preview {
    explicit Preview(ByteReader& outer) : window(WindowOf(outer)), in(window) {}

    static WindowStream WindowOf(ByteReader& outer) {
        outer.Seek(kPreviewFieldsOffset);
        const int64_t offset = outer.U32();
        const int64_t size = outer.U32();
        // An offset of 0 means that there is no preview. The size, unlike the offset, may be wrong
        // and is cut to what the file holds: in a file of 1000 bytes, offset 900 and size 500 give
        // a window of 100.
        Require(offset != 0 && offset < outer.Size(), ErrBadFormat);
        return {outer.Input(), offset, std::min(size, outer.Size() - offset)};
    }

    const Format& tiff = ReaderOf(FmtTiff);
    // Must be declared before the reader, since members are built in this order and the reader is
    // built from the window.
    WindowStream window;
    ByteReader in;
};

enum class Kind { Other, Text, Binary };

// Leaves the reader at the start, where the callers go on to read the text or look up the preview.
// A file shorter than the binary header is refused even if it is text.
Kind KindOf(ByteReader& in) {
    if (in.Size() < kBinaryHeaderSize) return Kind::Other;
    const Kind kind = in.Match(kBinarySignature) ? Kind::Binary : in.Match("%!PS") ? Kind::Text : Kind::Other;
    in.Rewind();
    return kind;
}

// Components count at 8 bits only, so three of them make 24. Probe reports the result for any
// picture, while ReadText is stricter about the combinations.
int BitsOf(const ImageOperands& image) {
    return image.bitsPerSample == 8 ? 8 * image.components : image.bitsPerSample;
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    const Kind kind = KindOf(in);
    if (kind == Kind::Text) {
        const ImageOperands image = FindImageOperands(in);
        Describe(info, FmtEps, image.width, image.height, BitsOf(image));
    } else if (kind == Kind::Binary) {
        Preview preview(in);
        // The TIFF reader fills in the whole record, and afterwards the format alone is replaced.
        if (!preview.tiff.probe(preview.in, info)) return false;
        info.Format = FmtEpsTiffPreview;
    }
    return kind != Kind::Other;
}

// Blanks and line ends may stand anywhere, even between the two digits of one byte. Any other
// character is an error.
int ReadDigit(ByteReader& in) {
    for (;;) {
        const int c = in.U8();
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        Require(c == ' ' || c == '\t' || c == '\r' || c == '\n', ErrRead);
    }
}

void ReadText(ByteReader& in, Loader& out) {
    const ImageOperands image = FindImageOperands(in);
    const int bits = BitsOf(image);
    // Grey, or red, green and blue from one source. Four components are CMYK, which is not read.
    const int sample = image.bitsPerSample;
    const bool grey = image.components == 1 && (sample == 1 || sample == 4 || sample == 8);
    const bool rgb = image.components == 3 && sample == 8 && !image.separateSources;
    Require(grey || rgb, ErrBadFormat);
    out.Begin({.format = FmtEps,
               .width = image.width,
               .height = image.height,
               .bits = bits,
               .palette = bits == 1 ? kBlackWhite : GreyLevels(ColorsAtDepth(bits), 0, bits == 4 ? 16 : 1)});
    // FindImageOperands has left the reader behind the statement that draws the picture, which is
    // where the digits begin. Rows have no padding between them.
    while (out.RowsLeft() > 0) {
        for (uint8_t& byte : out.Row()) {
            // Read in a statement of its own, because C++ does not fix which operand of | is
            // evaluated first and the two digits could change places.
            const int high = ReadDigit(in);
            byte = static_cast<uint8_t>(high << 4 | ReadDigit(in));
        }
        out.Deliver();
    }
}

void Read(ByteReader& in, Loader& out) {
    const Kind kind = KindOf(in);
    Require(kind != Kind::Other, ErrBadFormat);
    if (kind == Kind::Text) return ReadText(in, out);
    Preview preview(in);
    preview.tiff.read(preview.in, out);
}

// ---- Writing ----

void WriteProlog(ByteWriter& out, unsigned width, unsigned height) {
    // The page is a quarter larger than the picture, in whole units: 400 pixels are drawn 500
    // units wide.
    const unsigned pageWidth = width + width / 4;
    const unsigned pageHeight = height + height / 4;
    // The fixed text has 121 characters, and eight numbers of up to ten digits add 80, so 201 and
    // the final zero fit. Longer text needs this sum done again.
    char sizes[256];
    std::snprintf(sizes, sizeof sizes,
                  "%%%%TemplateBox:0 0 %u %u\r\n"
                  "%%%%BoundingBox: 0 0 %u %u\r\n"
                  "%%%%PageOrigin:0 0\r\n"
                  "/width %u def\r\n"
                  "/height %u def\r\n"
                  "/pixwidth %u def\r\n"
                  "/pixheight %u def\r\n",
                  width, height, pageWidth, pageHeight, width, height, pageWidth, pageHeight);
    out.Text("%!PS-Adobe-3.0 EPSF-3.0\r\n");
    out.Text(sizes);
    // The 8 in the operands matches the one depth that Write allows. The matrix turns the picture
    // over, so the rows have to come from the top down. The line that calls dopic must be last,
    // since the digits are read from right behind it.
    out.Text(
        "/picstr width string def\r\n"
        "/dopic {\r\n"
        "gsave\r\n"
        "width height 8\r\n"
        "[width 0 0 height neg 0 height]\r\n"
        "{currentfile picstr readhexstring pop}\r\n"
        "image\r\n"
        "grestore\r\n"
        "} def\r\n"
        "pixwidth pixheight scale\r\n"
        "dopic\r\n");
}

// A line has at most 60 bytes, or 120 digits, and a row ends its line: 130 bytes give lines of 60,
// 60 and 10. A row of exactly 60 gets one line end, not two.
void WriteRow(ByteWriter& out, ByteView row) {
    constexpr size_t kBytesPerLine = 60;
    for (size_t done = 0; const uint8_t level : row) {
        out.U8(kDigits[level >> 4]);
        out.U8(kDigits[level & 0xF]);
        if (++done % kBytesPerLine == 0 || done == row.size()) out.Text("\r\n");
    }
}

void Write(SaveJob& job) {
    job.RequireDepth({8});
    SaveRows rows(job, OrderRgb, Tones::Grey);
    ByteWriter& out = job.Create();
    WriteProlog(out, job.Width(), job.Height());
    rows.ForEach(ViewTopDown, [&](ByteView row) { WriteRow(out, row); });
    out.Text("%%Trailer\r\nshowpage\r\n");
}

}  // namespace

const Format kEps = {.probe = Probe,
                     .reads = {FmtEps, FmtEpsTiffPreview},
                     .read = Read,
                     .writes = {FmtEps},
                     .write = Write,
                     .convert = ConvertToGrey};

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadEPSFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    return LoadFormatRows(kEps, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadEPSBitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kEps, fileName, bitmap);
}

int MV_API MV_SaveEPSBitmap(const char* fileName, BitmapRecord* bitmap, int bits) {
    return SaveFormatBitmap(fileName, bitmap, {.format = FmtEps, .bits = bits});
}
