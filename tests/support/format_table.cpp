// One row for each format; see format_cases.h.
#include "support/format_cases.h"

namespace mivo::test {

// ImageMagick is a poor judge of 4-bit files: it writes their colours with 4 bits too.
static const char* const kPillowReader =
    "python3 -c 'import sys; from PIL import Image; "
    "Image.open(\"picture\").convert(\"RGB\").save(sys.stdout.buffer, \"PPM\")'";

const std::vector<FormatCase>& FormatCases() {
    static const std::vector<FormatCase> kCases = {
        // ---- JPEG ----

        // ---- TIFF ----

        // ---- Fax ----

        // ---- The library's own ----

        // ---- From PCs ----
        {.name = "bmp",
         .saves = {{FmtBmp, {1, 4, 8, 24}},
                   {FmtBmpOs2, {1, 4, 8, 24}, FmtBmpOs2, 0, "bmptopnm picture"},
                   {FmtBmpOs2v2, {1, 4, 8, 24}}},
         .peerReader = kPillowReader,
         .peerWriters = {{1, "ppmtobmp -bpp 1 in.ppm"},
                         {4, "ppmtobmp -bpp 4 in.ppm"},
                         {8, "ppmtobmp -os2 -bpp 8 in.ppm"},
                         {24, "ppmtobmp in.ppm -bpp 24"},
                         {8, "convert in.ppm -type Palette -compress RLE bmp3:-"},
                         {4, "convert in.ppm -type Palette -compress None bmp:-"},
                         {24, "convert in.ppm -type TrueColor bmp:-"}},
         .handMade =
             [] {
                 FileBuilder rle4;
                 rle4.Text("BM").U32({0, 0, 62, 40, 9, 4}).U16({1, 4}).U32({BI_RLE4, 0, 0, 0, 2, 0, 0, 0xFF8000});
                 return std::vector<File>{rle4.U8({5, 0x01, 0, 2, 1, 1, 0, 3, 0x11, 0x10, 0, 0, 9, 0x10, 0, 1})};
             },
         .loadRows = MV_LoadBMPFile,
         .loadBitmap = MV_LoadBMPBitmap},

        // ---- From the Macintosh and workstations ----

        // ---- Drawings and Photo CD ----
    };
    return kCases;
}

}  // namespace mivo::test
