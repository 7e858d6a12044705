// One row for each format; see format_cases.h.
#include "support/faulty_disk.h"
#include "support/format_cases.h"
#include "support/old_jpeg_tiff.h"

namespace mivo::test {

// ImageMagick is a poor judge of 4-bit files: it writes their colours with 4 bits too.
static const char* const kPillowReader =
    "python3 -c 'import sys; from PIL import Image; "
    "Image.open(\"picture\").convert(\"RGB\").save(sys.stdout.buffer, \"PPM\")'";

// The type is a template argument because FormatCase::handMade points to a function without
// parameters, so each type needs a function of its own. The result holds two files, first the one
// with an 8-bit stamp, then the one with a 24-bit stamp.
template <CompressionType Type>
static std::vector<File> WithStamps() {
    Bitmap picture = FromImage(Gradients(19, 11));
    std::vector<File> files;
    for (const int stampBits : {8, 24}) {
        const FaultyDisk disk({}, INT_MAX);
        // EXPECT and not ASSERT, which only works in functions that return void. A failed
        // compression is reported, the loop goes on, and whatever the disk holds is still taken as
        // a sample.
        EXPECT_EQ(MV_CompressBitmapWithStamp(&picture, "picture", Type, 8, 4, 3, stampBits, 0), StatusOk);
        files.push_back(disk.file);
    }
    return files;
}

// The named members of a row have to follow the order in which FormatCase declares them, and one
// left out keeps its default, such as a minPsnr of INFINITY. A SaveCase is mostly filled by
// position: the third value of {FmtTiffLzw, {1, 4, 8, 24}, FmtTiff} is reportedAs, which otherwise
// equals the format. To reach peerReader by position, reportedAs and quality have to be spelled
// out first.
const std::vector<FormatCase>& FormatCases() {
    // Built at the first call and kept until the program ends, so references into it stay valid.
    // Building it runs no peer and no encoder: the handMade lambdas are stored as function
    // pointers and work when they are called.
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
         .handMade = WithStamps<CompressJfif>,
         .minPsnr = 25},
        {.name = "jpeg_container",
         .saves = {{FmtMivoJpeg, {BitsGrey, 24}, FmtMivoJpeg, 2}, {FmtMivoJpegAlt, {24}, FmtMivoJpeg, -5}},
         .handMade = WithStamps<CompressContainer>,
         .minPsnr = 25},
        {.name = "tiff_jpeg",
         .saves = {{FmtTiffJpeg, {BitsGrey, 24}, FmtTiffJpeg, 8},
                   {FmtTiffJpeg2x2, {24}, FmtTiffJpeg, 8},
                   {FmtTiffJpeg2x1, {24}, FmtTiffJpeg, 8}},
         .peerReader = "tiff2rgba -c none picture rgba.tif && tifftopnm rgba.tif",
         .handMade =
             [] {
                 // Without a B, cjpeg counts the restart interval in rows of MCUs. Its default 2x2
                 // sampling makes an MCU 16 lines high, so the 35 lines fall into three rows of
                 // 16, 16 and 3 lines, with restart markers between them.
                 const File jfif = WrittenByPeer({24, "cjpeg -restart 1 in.ppm"}, Gradients(19, 35));
                 // All four are built from the same JPEG and differ in the layout asked for. The
                 // lambda's return type is deduced from this list, so Bytes has to return exactly
                 // a File to fit the handMade pointer.
                 return std::vector{OldJpegTiff(jfif, OldJpegTiff::Strips).Bytes(),
                                    OldJpegTiff(jfif, OldJpegTiff::StreamInStrips).Bytes(),
                                    OldJpegTiff(jfif, OldJpegTiff::WholeStream).Bytes(),
                                    OldJpegTiff(jfif, OldJpegTiff::TablesOnlyStream).Bytes()};
             },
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
                         {24, "ppm2tiff in.ppm a && tiffcp -c lzw -t -w 16 -l 16 -f lsb2msb a b && cat b"},
                         {1, "convert in.ppm pbm:- | pamtotiff > a && tiffcp -c g4 -t -w 16 -l 16 a b && cat b"},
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
        {.name = "bilevel",
         .saves = {{FmtMivoBilevel, {1}}},
         .handMade =
             [] {
                 // 61 pixels are 7 whole bytes and 5 bits, so each row ends inside a byte.
                 Bitmap picture = MakePicture(61, 15, {1});
                 std::vector<File> lossy;
                 // The mode goes in as the quality argument of Saved, after the format and the
                 // depth.
                 for (const int mode : {BilevelSmoothed, BilevelThinned, BilevelThinnest}) {
                     lossy.push_back(Saved(picture, FmtMivoBilevel, 1, mode));
                 }
                 return lossy;
             }},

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
                 // The file header of 14 bytes, the info header of 40 and two palette entries of 4
                 // make the 62 given as the offset of the pixels. The colour count of 2 keeps the
                 // palette that short; 0 would mean all 16 entries. The picture is 9 pixels wide
                 // and 4 high.
                 rle4.Text("BM").U32({0, 0, 62, 40, 9, 4}).U16({1, 4}).U32({BI_RLE4, 0, 0, 0, 2, 0, 0, 0xFF8000});
                 // Rows run from the bottom up. 5, 0x01 is a run of the pixels 0 1 0 1 0. 0, 2, 1,
                 // 1 moves one right and one up, to column 6 of the second row, where 0, 3 brings
                 // three literal pixels, up to the width of 9; the last nibble is filler. 0, 0
                 // ends the row, a run of nine fills the third, and 0, 1 ends the bitmap with the
                 // top row never coded.
                 return std::vector<File>{rle4.U8({5, 0x01, 0, 2, 1, 1, 0, 3, 0x11, 0x10, 0, 0, 9, 0x10, 0, 1})};
             },
         .loadRows = MV_LoadBMPFile,
         .loadBitmap = MV_LoadBMPBitmap},
        {.name = "gif",
         .saves = {{FmtGif, {8}}},
         .peerReader = "giftopnm picture",
         .peerWriters = {{1, "pamtogif in.ppm"},
                         {4, "pamtogif -interlace -comment hello in.ppm"},
                         {8, "pamtogif -nolzw in.ppm"},
                         {8, "convert in.ppm -interlace GIF \\( in.ppm -negate \\) gif:-"}},
         .loadRows = MV_LoadGIFFile,
         .loadBitmap = MV_LoadGIFBitmap},
        {.name = "pcx",
         .saves = {{FmtPcx, {1, 4, 8, 24}}},
         .peerReader = "pcxtoppm picture",
         .peerWriters = {{1, "ppmtopcx in.ppm"},
                         {4, "ppmtopcx -xpos 3 -ypos 5 in.ppm"},
                         {4, "ppmtopcx -packed in.ppm"},
                         {8, "ppmtopcx -8bit in.ppm"},
                         {24, "ppmtopcx -24bit in.ppm"},
                         {8, "convert in.ppm -type Palette \\( in.ppm -negate \\) dcx:-"},
                         {24, "convert in.ppm -type TrueColorAlpha pcx:-"},
                         {24, "convert in.ppm -type TrueColor -compress None pcx:-"}},
         .loadRows = MV_LoadPCXFile,
         .loadBitmap = MV_LoadPCXBitmap},
        {.name = "tga",
         .saves = {{FmtTga, {8, 24, 32}},
                   {.format = FmtTga,
                    .depths = {16},
                    .peerReader = "tgatoppm picture | pamdepth 31 | python3 -c 'import sys; *head, body = "
                                  "sys.stdin.buffer.read().split(b\"\\n\", 3); sys.stdout.buffer.write(b\"P6 \" + "
                                  "head[1] + b\" 255 \" + bytes(v << 3 | v >> 2 for v in body))'"}},
         .peerReader = "tgatoppm picture",
         .peerWriters = {{8, "pamtotga -cmap in.ppm"},
                         {8, "pamtotga -cmap -norle in.ppm"},
                         {BitsGrey, "ppmtopgm in.ppm | pamtotga -mono"},
                         {24, "pamtotga -rgb in.ppm"},
                         {24, "convert in.ppm -type TrueColorAlpha -compress RLE -orient TopLeft tga:-"}},
         .loadRows = MV_LoadTGAFile,
         .loadBitmap = MV_LoadTGABitmap},
        {.name = "png",
         .saves = {{FmtPng, {1, 4, 8, BitsGrey, 24}}},
         .peerReader = "pngtopam picture",
         .peerWriters = {{1, "pnmtopng in.ppm"},
                         {4, "pnmtopng -interlace in.ppm"},
                         {8, "convert in.ppm png8:-"},
                         {BitsGrey, "ppmtopgm in.ppm | pamdepth 65535 | pamtopng"},
                         {BitsGrey, "convert in.ppm -alpha on -define png:color-type=4 png:-"},
                         {24, "convert in.ppm -interlace PNG png48:-"},
                         {24, "convert in.ppm png32:-"}}},
        {.name = "gem",
         .saves = {{FmtGemImg, {1}}},
         .peerReader = "gemtopnm picture | pnminvert",
         .peerWriters = {{1, "ppmtopgm in.ppm | pgmtopbm -threshold | pnminvert | pbmtogem"}},
         .handMade =
             [] {
                 FileBuilder planes;
                 // The header has nine words, as its second one says: 4 planes, patterns of 2
                 // bytes, 16 by 3 pixels. A row is 2 bytes in each plane, 8 in all. 0, 0, 255, 2
                 // makes the next row count twice. In it, 0, 2, 15, 51 writes the pattern twice,
                 // for two planes; 0x82 is two bytes of ones and 2 is two bytes of zeros.
                 planes.BigEndian().U16({1, 9, 4, 2, 85, 85, 16, 3, 0}).U8({0, 0, 255, 2, 0, 2, 15, 51, 0x82, 2});
                 // The third row is three literal bytes and, from 0x85, five bytes of ones, again
                 // 8. The literals end in the middle of the second plane, so the run crosses from
                 // one plane into the next.
                 return std::vector<File>{planes.U8({0x80, 3, 1, 2, 3, 0x85})};
             },
         .loadRows = MV_LoadIMGFile,
         .loadBitmap = MV_LoadIMGBitmap},
        {.name = "msp",
         .saves = {{FmtMsp, {1}}},
         .peerReader = "python3 -c 'from PIL import Image; Image.open(\"picture\").save(\"out.pbm\")'; cat out.pbm",
         .peerWriters = {{1,
                          "python3 -c 'from PIL import Image; Image.open(\"in.ppm\").convert(\"1\").save(\"out.msp\")'"
                          "; cat out.msp; rm out.msp"}},
         .loadRows = MV_LoadMSPFile,
         .loadBitmap = MV_LoadMSPBitmap},
        {.name = "wpg",
         .saves = {{FmtWpg, {1, 4, 8}}},
         .peerReader = "convert wpg:picture -depth 8 ppm:-",
         .handMade =
             [] {
                 FileBuilder placed;
                 // The header puts the first record at 16. That record has 2 bytes for type and
                 // length and a body of 28: 10 zeros of placement, 10 bytes of dimensions and 8 of
                 // packed pixels. PadTo's 28 is a file offset that merely equals this length, so
                 // longer pixel data changes only the length.
                 placed.Text("\xFFWPC").U32({16}).U8({1, 0x16, 1}).PadTo(16).U8({0x14, 28}).PadTo(28);
                 // 24 pixels of 1 bit are 3 bytes a row. 0x80, 2 gives two bytes of ones and 1, 15
                 // one literal byte, which fills the first row. 0, 1 repeats that row, and 0x83,
                 // 51 gives three bytes of 51.
                 return std::vector<File>{placed.U16({24, 4, 1, 75, 75}).U8({0x80, 2, 1, 15, 0, 1, 0x83, 51})};
             },
         .loadRows = MV_LoadWPGFile,
         .loadBitmap = MV_LoadWPGBitmap},

        // ---- From the Macintosh and workstations ----
        {.name = "pict",
         .saves = {{FmtPict, {1, 4, 8, 24}}},
         .peerReader = "convert pict:picture -depth 8 ppm:-",
         .peerWriters = {{8, "ppmtopict in.ppm"},
                         {8, "convert in.ppm -type Palette pict:-"},
                         {24, "convert in.ppm -type TrueColor pict:-"},
                         {24, "convert in.ppm -alpha opaque pict:-"}},
         .handMade =
             [] {
                 FileBuilder version1;  // with a text, and two plain maps of which the second is masked
                 // The 514 zeros are the 512 bytes that precede a PICT in a file, and its size
                 // word. 0x1101 is the version opcode with version 1, whose opcodes are single
                 // bytes without alignment: the words after these five bytes start at an odd
                 // offset. 0x29 draws the text, and 0x90 opens the first map.
                 version1.BigEndian().PadTo(514).U16({0, 0, 2, 9, 0x1101}).U8({0x29, 0, 1, 'a', 0x90});
                 // Bytes per row, then bounds, source and destination, each as top, left, bottom,
                 // right. Of the 16 stored pixels 9 are shown: 0xA580 gives 1 0 1 0 0 1 0 1 1.
                 version1.U16({2, 0, 0, 1, 16, 0, 0, 1, 9, 0, 0, 1, 9, 0, 0xA580}).U8({0x91});
                 // The same for row 1, but with a region between the mode and the bits. Its 10
                 // bytes are the size word and one rectangle, here the whole frame, and have to be
                 // passed to reach 0x3C00.
                 version1.U16({2, 1, 0, 2, 16, 1, 0, 2, 9, 1, 0, 2, 9, 0, 10, 0, 0, 2, 9, 0x3C00});
                 return std::vector<File>{version1.U8({0xFF})};
             },
         .loadRows = MV_LoadPCTFile,
         .loadBitmap = MV_LoadPCTBitmap},
        {.name = "macpaint",
         .saves = {{FmtMacPaint, {1}}},
         .peerReader = "macptopbm picture",
         .peerWriters = {{1, R"(printf '\0\0\0\2'; ppmtopgm in.ppm | pgmtopbm -threshold | pbmtomacp | tail -c +5)"}},
         .loadRows = MV_LoadMACFile,
         .loadBitmap = MV_LoadMACBitmap,
         .fixedWidth = 576,
         .fixedHeight = 720},
        {.name = "sun",
         .saves = {{FmtSunRaster, {1, 8, 24}}, {.format = FmtSunRaster, .depths = {4, 32}, .peerReader = "-"}},
         .peerReader = "rasttopnm picture",
         .peerWriters = {{8, "pnmtorast -standard in.ppm"},
                         {8, "pnmtorast -rle in.ppm"},
                         {24, "pnmtorast -rle in.ppm"},
                         {24, "convert in.ppm -type TrueColor sun:-"}},
         .loadRows = MV_LoadRASFile,
         .loadBitmap = MV_LoadRASBitmap},
        {.name = "psd",
         .saves = {{FmtPsd, {1, BitsGrey, 24}}, {FmtPsd, {8}, FmtPsd, 0, kPillowReader}},
         .peerReader = "convert psd:picture -depth 8 ppm:-",
         .peerWriters = {{24, "convert in.ppm -type TrueColor -depth 8 -compress RLE psd:a && cat a"},
                         {24, "convert in.ppm -type TrueColor -depth 8 -compress None psd:a && cat a"},
                         {8, "convert in.ppm -type Palette -depth 8 -compress RLE psd:a && cat a"},
                         {BitsGrey, "convert in.ppm -type GrayscaleAlpha -depth 8 -compress RLE psd:a && cat a"}}},

        // ---- Drawings and Photo CD ----
        {.name = "eps",
         .saves = {{FmtEps, {BitsGrey}}},
         .peerReader = "gs -q -sDEVICE=ppmraw -o - -g37x23 -c '37 46 div 23 28 div scale' -f picture",
         // The operands and the operator are put on one line.
         .peerWriters = {{BitsGrey, R"(ppmtopgm in.ppm | pnmtops -noturn | sed '/readstring }$/{N;s/\n/ /}')"},
                         {24,
                          "echo '%!PS'; identify -format '%w %h 8 [] {next} false 3 colorimage\n' in.ppm; "
                          "convert in.ppm rgb:- | od -An -v -tx1"}},
         .handMade =
             [] {
                 Bitmap picture = MakePicture(19, 11, {4});
                 const File tiff = Saved(picture, FmtTiffLzw);
                 FileBuilder file;
                 // The header takes 4 + 6 * 4 + 2 = 30 bytes, where the PostScript starts; its 5
                 // characters, line end included, put the TIFF at 35. The zeros stand for an
                 // absent metafile, and a checksum of FFFF means that none is to be checked.
                 file.Text("\xC5\xD0\xD3\xC6").U32({30, 5, 0, 0, 35, static_cast<int>(tiff.size())}).U16({-1});
                 return std::vector<File>{file.Text("%!PS\n").Append(tiff)};
             },
         .loadRows = MV_LoadEPSFile,
         .loadBitmap = MV_LoadEPSBitmap},
        {.name = "wmf",
         .saves = {{FmtWmf, {8, 24}}},
         .handMade =
             [] {
                 FileBuilder plain;  // a brush, two triangles and a line
                 // Sizes count 16-bit words: the header has 9 and the records 5, 7, 4, 18, 8, 3
                 // and 3, together 57. The 18 is the longest record. Any change to a record has to
                 // be carried into these totals. 0x20C sets the window extent, height before
                 // width.
                 plain.U16({1, 9, 0x300}).U32({57}).U16({1}).U32({18}).U16({0}).U32({5}).U16({0x20C, 11, 19});
                 // A solid brush, then its selection as object 0. The colour has its low word
                 // first: red 255, green 128, blue 0.
                 plain.U32({7}).U16({0x2FC, 0, 0x80FF, 0, 0}).U32({4}).U16({0x12D, 0});
                 // Two polygons of three points each, x before y: 0,0 9,0 0,9 and 18,10 9,10 18,1.
                 // Size 2, function 1, counts 3 and coordinates 12 make the 18 words.
                 plain.U32({18}).U16({0x538, 2, 3, 3, 0, 0, 9, 0, 0, 9, 18, 10, 9, 10, 18, 1});
                 plain.U32({8}).U16({0x325, 2, 0, 10, 18, 0}).U32({3}).U16({0x1E});
                 return std::vector<File>{plain.U32({3}).U16({0})};
             },
         .loadBitmap = [](const char* name, BitmapRecord* bitmap)
                           MV_API { return MV_LoadWMFBitmap(name, bitmap, 0, 0); },
         .streams = false,
         .needsGdi = true},
    };
    return kCases;
}

}  // namespace mivo::test
