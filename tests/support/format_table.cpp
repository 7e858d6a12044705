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
        {.name = "jfif",
         .saves = {{FmtJfif, {BitsGrey, 24}, FmtJfif, 8},
                   {FmtJfif2x2, {24}, FmtJfif, 8},
                   {FmtJfif2x1, {24}, FmtJfif, 8}},
         .peerReader = "djpeg -strict picture",
         .peerWriters = {{24, "cjpeg -quality 95 -optimize -restart 1B in.ppm"},
                         {24, "cjpeg -quality 95 -progressive -sample 2x1 in.ppm"},
                         {24, "cjpeg -quality 95 -sample 1x2 -scans <(echo '0; 1 2;') in.ppm"},
                         {24,
                          "convert in.ppm -negate -separate -size $(identify -format %G in.ppm) xc:black "
                          "-channel CMYK -set colorspace CMYK -combine -quality 95 jpeg:-"},
                         {BitsGrey, "cjpeg -quality 95 -grayscale -progressive -restart 1 in.ppm"}},
         .minPsnr = 25},
        {.name = "jpeg_container",
         .saves = {{FmtMivoJpeg, {BitsGrey, 24}, FmtMivoJpeg, 2}, {FmtMivoJpegAlt, {24}, FmtMivoJpeg, -5}},
         .minPsnr = 25},
        {.name = "tiff_jpeg",
         .saves = {{FmtTiffJpeg, {BitsGrey, 24}, FmtTiffJpeg, 8},
                   {FmtTiffJpeg2x2, {24}, FmtTiffJpeg, 8},
                   {FmtTiffJpeg2x1, {24}, FmtTiffJpeg, 8}},
         .peerReader = "tiff2rgba -c none picture rgba.tif && tifftopnm rgba.tif",
         .minPsnr = 25},

        // ---- TIFF ----
        {.name = "tiff",
         .saves = {{FmtTiff, {1, 4, 8, 24}},
                   {FmtTiffLzw, {1, 4, 8, 24}, FmtTiff},
                   {.format = FmtTiff, .depths = {16}, .peerReader = "-"},
                   {FmtTiffCcittMh, {1}, FmtTiff},
                   {FmtTiffFaxG3, {1}, FmtTiff},
                   {FmtTiffFaxG3_2D, {1}, FmtTiff},
                   {FmtTiffFaxG4, {1}, FmtTiff}},
         .peerReader = "tiff2rgba -n -c none picture rgb.tif && tifftopnm rgb.tif",
         .peerWriters = {{24, "ppm2tiff in.ppm a && tiffcp -B -c lzw:2 -p separate -r 4 a b && cat b"},
                         {24, "convert in.ppm -alpha opaque -depth 8 -compress RLE tiff:-"},
                         {BitsGrey, "ppmtopgm in.ppm | pamtotiff -lzw -miniswhite -lsb2msb"},
                         {4, "pamtotiff -color -indexbits=4 -packbits -rowsperstrip=3 in.ppm"},
                         {1, "convert in.ppm -monochrome -compress Fax -define tiff:rows-per-strip=5 tiff:-"}},
         .loadRows = MV_LoadTIFFile,
         .loadBitmap = MV_LoadTIFBitmap},

        // ---- Fax ----
        {.name = "raw_fax",
         .saves = {{FmtRawFaxG3_2D, {1}}},
         .fixedWidth = 77,
         .fixedHeight = 23,
         .loadInfo = {FmtRawFaxG3_2D, 77, 23, 1, 0, 0, 0, LiTopDown}},
        {.name = "wfx",
         .saves = {{FmtWfxG3, {1}}, {FmtWfxG4, {1}}},
         .fixedWidth = 1728,
         .fixedHeight = 128,
         .fixedResolution = {204, 196}},
        {.name = "ioca",
         .saves = {{FmtIocaModcaG3, {1}},
                   {FmtIocaModcaG3_2D, {1}},
                   {FmtIocaModcaG4, {1}},
                   {FmtIocaG3, {1}},
                   {FmtIocaG3_2D, {1}},
                   {FmtIocaG4, {1}}}},
        {.name = "cals",
         .saves = {{FmtCals, {1}}},
         .peerReader = "convert cals:picture ppm:-",
         .peerWriters = {{1, "convert in.ppm cals:-"}},
         .loadRows = MV_LoadCALSFile,
         .loadBitmap = MV_LoadCALSBitmap},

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
