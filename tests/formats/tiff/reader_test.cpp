/*
 * Checks the TIFF reader from outside, feeding it files and comparing the status, the described
 * fields or the pixels with what is expected. The files come from command-line tools run in the
 * working directory, or from HandMadeTiff, where a single odd tag or byte can be set at will.
 * Expected pixels are the source picture, values worked out by hand, or libtiff's own reading
 * through ShownByLibtiff. Whole pages go through MV_LoadTIFBitmap or Load, and pages by rows
 * through LoadRows into a RowCollector. File names such as in.tif are used again and again, so a
 * file must be written before the call that reads it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "support/resources.h"
#include "support/tools.h"
#include "tiff_files.h"

namespace mivo::test {
namespace {

constexpr int kLzw = 5;
constexpr int kPackBits = 32773;

constexpr COLORREF Grey(int level) {
    return RGB(level, level, level);
}

// Codes of 9 bits, first bit first, or last bit first as old-style LZW has them.
File NineBitCodes(const std::vector<int>& codes, bool oldStyle = false) {
    // Rounds up to whole bytes; the spare bits at the end stay 0. Codes must fit in 9 bits, so a
    // list may not run so long that a reader would go over to 10.
    File bytes((codes.size() * 9 + 7) / 8);
    size_t at = 0;
    for (const int code : codes) {
        for (int i = 0; i < 9; ++i, ++at) {
            // The code and the byte must be turned round together. A lone 256 becomes 0x80 0x00 in
            // the new style, its top bit first, and 0x00 0x01 in the old, where eight zero bits
            // fill the first byte.
            const int bit = code >> (oldStyle ? i : 8 - i) & 1;
            bytes[at / 8] |= bit << (oldStyle ? at % 8 : 7 - at % 8);
        }
    }
    return bytes;
}

// Goes through a file on disk, since the row interface takes a name. `bits` is the depth asked for
// the rows, which may differ from that of the page. The caller owns the collector and the record,
// so rows that came before a failure can still be looked at.
int LoadRows(const File& file, RowCollector& rows, Bitmap& record, int bits = 8) {
    WriteFileBytes("picture", file);
    return MV_LoadTIFFile("picture", &record, RowCollector::Collect, bits, &rows);
}

TEST(TiffReader, ReadsEveryLayoutThatTiffcpWrites) {
    struct Source {
        int bits;
        // Must write a TIFF to its standard output. It runs in parentheses, so that the
        // redirection to source.tif covers a command of several parts, such as one that ends in
        // "&& cat k.tif".
        std::string command;
        // Each word is a value for tiffcp's -c. The word "same" leaves -c out, so the copy keeps
        // the compression of the source.
        std::string compressions;
        std::string planes = "contig";
    };
    const Source sources[] = {
        {1, "ppmtopgm in.ppm | pamthreshold -simple | pamtotiff -miniswhite",
         "none lzw packbits g3 g3:2d g3:2d:fill g4"},
        {1,
         "python3 -c \"from PIL import Image; Image.open('in.ppm').convert('1').save('mh.tif', "
         "compression='tiff_ccitt')\" && cat mh.tif",
         "same"},
        {4, "pamtotiff -color -indexbits=4 in.ppm", "none lzw packbits"},
        {8, "pamtotiff -color in.ppm", "none lzw:2 packbits"},
        {24, "ppm2tiff in.ppm a && cat a", "none lzw lzw:2 packbits", "contig separate"},
        {24, "convert in.ppm -alpha opaque -depth 8 tiff:-", "lzw:2", "contig separate"},
        {24, "python3 -c \"from PIL import Image; Image.open('in.ppm').convert('CMYK').save('k.tif')\" && cat k.tif",
         "none lzw:2 packbits"},
    };
    for (const Source& source : sources) {
        Bitmap picture = MakePicture(75, 41, {source.bits});
        const Image image = ImageOf(picture);
        WriteFileBytes("in.ppm", ToPpm(image));
        // Makes one file for each mix of compression, plane layout and options, and reads back the
        // names that the loops echo. A name is built from the mix, with colons made underscores
        // and spaces dropped, so that no two mixes share a file. The options vary byte order,
        // strip height, tiles and bit order. The first tiffcp that fails ends the shell with its
        // status.
        std::istringstream names(
            MustRun("(" + source.command + ") > source.tif && for c in " + source.compressions + "; do for p in " +
                    source.planes +
                    "; do for o in '-L -r 1000' '-B -r 7' '-L -r 1 -f lsb2msb' '-B -t -w 32 -l 16 -f lsb2msb' " +
                    "'-L -t -w 128 -l 64'; do n=${c//:/_}$p${o// /}.tif; [ $c = same ] || how=\"-c $c\"; " +
                    "tiffcp $how -p $p $o source.tif $n && echo $n || exit; done; done; done"));
        for (std::string name; names >> name;) {
            Bitmap loaded;
            ASSERT_EQ(MV_LoadTIFBitmap(name.c_str(), &loaded), StatusOk) << source.command << ": " << name;
            ASSERT_EQ(ImageOf(loaded), image) << source.command << ": " << name;
        }
    }
}

TEST(TiffReader, ReadsHandMadePagesInBothByteOrders) {
    struct Case {
        const char* what;
        // Laid over the defaults of HandMadeTiff, so a case names just what differs. An empty list
        // takes a tag out of the file.
        Tags tags;
        File pixels;
        // Two examples of how a value is found: CMYK 100, 0, 5, 200 gives red 255 - 100 - 200,
        // held at 0, then green 255 - 0 - 200 = 55 and blue 255 - 5 - 200 = 50. A 4-bit grey v is
        // shown as 16v + 8, so 0 and 15 give 8 and 248, or 247 and 7 when white is zero.
        std::vector<COLORREF> shown;
    };
    // The colour map has two entries for each primary, first the reds, then greens, then blues,
    // and the high byte counts: entry 0 is 0x12, 0x56, 0x78. Twelve-bit greys above 255 are held
    // at 255: 0x0A0 stays 0xA0, 0xA77 becomes 255. The 5-5-5 differences add up within each
    // sample: 0x7C1F plus 1 takes blue from 31 to 0 and carries nothing into green. In strips of
    // untold height the byte counts 1 and 2 give one row, then two. A PackBits run stops at the
    // row's end, so the third 5 and the 8 are dropped.
    const Case cases[] = {
        {"8 bits called RGB", {{kPhotometric, {2}}}, {3, 200}, {Grey(3), Grey(200)}},
        {"no photometric", {{kPhotometric, {}}}, {3, 200}, {Grey(3), Grey(200)}},
        {"no depth", {{kBits, {}}, {kPhotometric, {0}}}, {0x40}, {Grey(255), Grey(0)}},
        {"rising 4 bits", {{kBits, {4}}}, {0x0F}, {Grey(8), Grey(248)}},
        {"falling 4 bits", {{kBits, {4}}, {kPhotometric, {0}}}, {0x0F}, {Grey(247), Grey(7)}},
        {"short colour map", {{kColorMap, {0x1234, 0, 0x56FF, 0, 0x7800, 0xFFFF}}}, {0, 1}, {0x785612, 0xFF0000}},
        {"12 bits", {{kBits, {12}}}, {0x0A, 0x0A, 0x77, 0x77}, {Grey(0xA0), Grey(255)}},
        {"one size for three samples",
         {{kSamples, {3}}, {kPhotometric, {2}}},
         {1, 2, 3, 4, 5, 6},
         {0x030201, 0x060504}},
        {"CMYK",
         {{kBits, {8, 8, 8, 8}}, {kSamples, {4}}, {kPhotometric, {5}}},
         {100, 0, 5, 200, 10, 20, 30, 0},
         {RGB(0, 55, 50), RGB(245, 235, 225)}},
        {"5-5-5 differences",
         {{kBits, {5, 5, 5}}, {kSamples, {3}}, {kPhotometric, {2}}, {kCompression, {kLzw}}, {kPredictor, {2}}},
         NineBitCodes({256, 0x1F, 0x7C, 0x01, 0x00}),
         {RGB(255, 0, 255), RGB(255, 0, 0)}},
        {"upside down", {{kWidth, {1}}, {kHeight, {2}}, {kOrientation, {4}}}, {1, 2}, {Grey(2), Grey(1)}},
        {"understated only strip", {{kByteCounts, {1}}}, {1, 2}, {Grey(1), Grey(2)}},
        {"strips of untold height",
         {{kWidth, {1}}, {kHeight, {3}}, {kOffsets, {10, 8}}, {kByteCounts, {1, 2}}},
         {1, 2, 3},
         {Grey(3), Grey(1), Grey(2)}},
        {"padded strips",
         {{kWidth, {1}}, {kHeight, {2}}, {kRowsPerStrip, {1}}, {kOffsets, {8, 10}}, {kByteCounts, {2, 1}}},
         {1, 99, 2},
         {Grey(1), Grey(2)}},
        {"PackBits past the row",
         {{kHeight, {2}}, {kCompression, {kPackBits}}},
         {0x80, 0xFE, 5, 2, 6, 7, 8},
         {Grey(5), Grey(5), Grey(6), Grey(7)}},
        {"LZW code of the string being defined",
         {{kWidth, {3}}, {kCompression, {kLzw}}},
         NineBitCodes({256, 256, 9, 258}),
         {Grey(9), Grey(9), Grey(9)}},
    };
    for (const Case& c : cases) {
        // The pixel bytes are the same in both orders; just the numbers in the header, the
        // directory and the tag values turn round. So the 5-5-5 words are expected low byte first
        // even in a big-endian file.
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(Shown(HandMadeTiff(c.tags, c.pixels, bigEndian)).pixels, c.shown) << bigEndian;
        }
    }
}

TEST(TiffReader, AFaxStripMayOutrunItsByteCount) {
    const auto shown = [](int compression, const std::vector<int>& counts, const File& codes) {
        // Two strips of one row each. The second starts at 12, four bytes after the first,
        // whatever the byte counts say.
        Tags tags = {{kWidth, {4}}, {kHeight, {2}}, {kPhotometric, {0}}, {kRowsPerStrip, {1}}, {kOffsets, {8, 12}}};
        tags.insert({{kCompression, {compression}}, {kByteCounts, counts}});
        return Shown(HandMadeTiff(tags, codes)).pixels;
    };
    constexpr COLORREF kW = Grey(255);
    // After an EOL and runs of 2 and 1, the first strip has an invalid code.
    EXPECT_EQ(shown(3, {4, 3}, {0x00, 0x17, 0x40, 0x10, 0x00, 0x17, 0xC0}),
              (std::vector<COLORREF>{kW, kW, 0, kW, kW, kW, 0, 0}));
    // Each row is a horizontal code with white 2 (0111) and black 2 (11), nine bits in all: 0x2F
    // and the top bit of 0x80. With a byte count of 1 the ninth bit lies past the stated end, yet
    // the row must come out whole.
    EXPECT_EQ(shown(4, {1, 1}, {0x2F, 0x80, 0, 0, 0x2F, 0x80}), (std::vector<COLORREF>{kW, kW, 0, 0, kW, kW, 0, 0}));
}

// Horizontal codes may give runs of width 0. libtiff keeps such a run as two changes at one place of the reference
// row, so that b1 and b2 may both lie there; files that code these runs were written with that in mind.
TEST(TiffReader, ReadsTwoDimensionalRowsOverRunsOfWidthZero) {
    const std::string eol = " 000000000001 ";
    const std::string pass = "0001 ", horizontal = "001 ", v0 = "1 ", vr1 = "011 ", vl1 = "010 ";
    const std::string white0 = "00110101 ", white2 = "0111 ", white4 = "1011 ";
    const std::string black0 = "0000110111 ", black2 = "11 ", black4 = "011 ";
    // Moves no pixel, but leaves two changes at the current place, which the row after it then
    // meets in its reference row.
    const std::string empty = horizontal + white0 + black0;
    // Rows of 16 pixels, each coded against the row before.
    const std::string plain = horizontal + white4 + black4 + v0;                       // ....####........
    const std::string emptyFirst = empty + plain;                                      // ....####........ too
    const std::string emptyAfterPass = pass + empty + v0;                              // all white, over `plain`
    const std::string emptyWhite = v0 + v0 + horizontal + white0 + black4 + v0;        // ....########.... over `plain`
    const std::string emptyBlack = horizontal + white4 + black0 + plain;               // ........####....
    // Leaves changes at 4, 4, 4 and 8: the V0, the two empty runs, and the V0 that ends the black
    // run. A pass in the next row takes up the first two and stays at 4, so the V0 after it has to
    // find the third.
    const std::string emptyAfterChange = v0 + horizontal + black0 + white0 + v0 + v0;  // `plain` over `plain`
    const std::pair<std::string, std::vector<std::string>> kPages[] = {
        {"a pass over H(0,0) at the start", {emptyFirst, pass + v0 + v0 + v0}},
        {"V0 over H(0,0) at the start", {emptyFirst, v0 + v0 + v0}},
        {"VR1 over H(0,0) at the start", {emptyFirst, vr1 + v0 + v0}},
        {"V0 over H(0,0) in the middle", {plain, emptyAfterPass, v0 + v0}},
        {"VL1 over H(0,0) in the middle", {plain, emptyAfterPass, vl1 + v0 + v0}},
        {"VR1 over H(0,0) in the middle", {plain, emptyAfterPass, vr1 + v0}},
        {"a pass over H(0,0) in the middle", {plain, emptyAfterPass, pass + horizontal + white2 + black2 + v0}},
        {"V0 over H(0,n)", {plain, emptyWhite, v0 + v0 + v0}},
        {"a pass to H(0,n), then V0 at it", {plain, emptyWhite, pass + v0 + v0 + v0}},
        {"V0 over H(n,0)", {emptyBlack, v0 + v0 + v0}},
        {"a pass over three changes at one place", {plain, emptyAfterChange, pass + v0 + v0 + v0}},
    };
    // libtiff's picture is the standard here, not the drawings above, so a case needs no expected
    // pixels. `rows` must match the number of rows coded, as it becomes the height of the page.
    const auto expectAsLibtiff = [](const std::string& what, size_t rows, int compression, const std::string& codes) {
        Tags tags = {{kWidth, {16}}, {kHeight, {static_cast<int>(rows)}}, {kBits, {1}}, {kPhotometric, {0}}};
        tags[kCompression] = {compression};
        if (compression == 3) tags[kT4Options] = {1};  // two-dimensional
        const File file = HandMadeTiff(tags, FileBuilder().Bits(codes));
        WriteFileBytes("coded.tif", file);
        EXPECT_EQ(DrawingOf(Shown(file)), DrawingOf(ShownByLibtiff("coded.tif"))) << what;
    };
    for (const auto& [what, rows] : kPages) {
        std::string t4;
        std::string t6;
        for (const std::string& row : rows) {
            // In T.4 an EOL and a tag bit come before each row, and 0 marks it as two-dimensional.
            // T.6 has neither, so the same row codes serve for both. The first row is coded
            // against an imaginary white one.
            t4 += eol + "0 " + row;
            t6 += row;
        }
        expectAsLibtiff(what + " in T.4", rows.size(), 3, t4 + eol + eol);
        expectAsLibtiff(what + " in T.6", rows.size(), 4, t6 + eol + eol);
    }
    // In a one-dimensional row libtiff drops a white and a black run that are both of width 0, and keeps any other.
    const std::string oneDimensional = eol + "1 " + white0 + black0 + white4 + black0 + white4 + black4 + white4;
    expectAsLibtiff("runs of width 0 in a one-dimensional row", 2, 3,
                    oneDimensional + eol + "0 " + pass + v0 + v0 + v0);
}

TEST(TiffReader, RefusesWhatItCannotShow) {
    struct Case {
        const char* what;
        Tags tags;
        int status;
        // Round brackets make 64 bytes of value 1; braces would make the two bytes 64 and 1. The
        // strip fills 8 to 71 and the directory follows at 72, so 33 rows of 2 pixels, 66 bytes,
        // run two bytes into it.
        File pixels = File(64, 1);
    };
    // The status tells which check must catch a case. An end code after one pixel of two, or code
    // 300 straight after a clear, when the table holds no strings, is bad code data. Eight zero
    // bits and a 1 start no run code.
    const Case cases[] = {
        {"16-bit grey", {{kBits, {16}}}, ErrBadFormat},
        {"48-bit colour", {{kBits, {16}}, {kSamples, {3}}, {kPhotometric, {2}}}, ErrBadFormat},
        {"grey with alpha", {{kBits, {8, 8}}, {kSamples, {2}}}, ErrBadFormat},
        {"4-bit grey with alpha", {{kBits, {4}}, {kSamples, {2}}}, ErrBadFormat},
        {"2 bits", {{kBits, {2}}}, ErrBadFormat},
        {"5-6-5", {{kBits, {5, 6, 5}}, {kSamples, {3}}, {kPhotometric, {2}}}, ErrBadFormat},
        {"more samples than sizes", {{kBits, {8, 8, 8}}, {kSamples, {4}}, {kPhotometric, {2}}}, ErrBadFormat},
        {"YCbCr", {{kSamples, {3}}, {kPhotometric, {6}}}, ErrBadFormat},
        {"32-bit grey", {{kBits, {32}}}, ErrBadFormat},
        {"signed", {{kSampleFormat, {2}}}, ErrBadFormat},
        {"unknown predictor", {{kCompression, {kLzw}}, {kPredictor, {3}}}, ErrBadFormat},
        {"tiles of no height", {{kTileWidth, {16}}}, ErrBadFormat},
        {"tiles that split a byte", {{kBits, {1}}, {kTileWidth, {1}}, {kRowsPerStrip, {1}}}, ErrBadFormat},
        {"JPEG", {{kCompression, {6}}}, ErrTiffCompression},
        {"deflate", {{kCompression, {8}}}, ErrTiffCompression},
        {"no width", {{kWidth, {}}}, ErrBadImageSize},
        {"tile far wider than the page", {{kTileWidth, {1 << 30}}, {kRowsPerStrip, {1}}}, ErrBadImageSize},
        {"no strips", {{kOffsets, {}}}, ErrRead},
        {"strip beyond the file", {{kOffsets, {1 << 30}}}, ErrRead},
        {"strip that runs into the directory", {{kHeight, {33}}}, ErrRead},
        {"too few strips", {{kHeight, {3}}, {kRowsPerStrip, {1}}, {kOffsets, {8, 10}}, {kByteCounts, {2, 2}}}, ErrRead},
        {"tall tile", {{kHeight, {1 << 29}}, {kTileWidth, {16}}, {kRowsPerStrip, {1 << 29}}}, ErrRead},
        {"early end code", {{kCompression, {kLzw}}}, ErrBadCodeData, NineBitCodes({256, 1, 257, 2})},
        {"string after a clear code", {{kCompression, {kLzw}}}, ErrBadCodeData, NineBitCodes({256, 300, 1, 2})},
        {"invalid run code", {{kCompression, {2}}}, ErrFaxData, {0, 0x80, 0, 0}},
    };
    for (const Case& c : cases) {
        const PeakMemory peak;
        RowCollector rows;
        Bitmap record;
        EXPECT_EQ(LoadRows(HandMadeTiff(c.tags, c.pixels), rows, record), c.status) << c.what;
        // Sizes such as a tile 1 << 30 wide or 1 << 29 high must be refused before memory is set
        // aside for them, so the peak has to stay under 1 MiB even though the file asks for
        // gigabytes.
        EXPECT_LT(peak.Bytes(), 1u << 20) << c.what;
    }
}

TEST(TiffReader, CountsBeyondTheFileCostNoMemory) {
    for (const auto& [tag, status] : {std::pair(kOffsets, ErrBadFormat), {kBits, ErrBadFormat}, {kColorMap, ErrRead}}) {
        File file = HandMadeTiff({{kColorMap, {1, 2, 3}}}, {0, 0});
        // An entry is a tag and a type of 2 bytes each, then the count, so the count lies 4 bytes
        // in. The new one claims some 268 million values in a file of under a few hundred bytes.
        // The colour map is there so that its entry can be changed too.
        SetNumberAt(file, TiffDirectory(file).entries[tag].position + 4, 0x0FFFFFFF);
        const PeakMemory peak;
        Bitmap bitmap;
        EXPECT_EQ(Load(file, bitmap), status) << tag;
        EXPECT_LT(peak.Bytes(), 1u << 20);
    }
}

TEST(TiffReader, DescribesAPage) {
    // The X resolution is 237 / 2 = 118.5 for a centimetre, which times 2.54 is 300.99 for an inch
    // and is expected as 300. The Y resolution has a denominator of 0 and must come out as 0.
    const Tags tags = {{kBits, {5, 5, 5}}, {kSamples, {3}},          {kPhotometric, {2}},      {kOrientation, {8}},
                       {kGrayUnit, {4}},   {kXResolution, {237, 2}}, {kYResolution, {300, 0}}, {kUnit, {3}}};
    const File file = HandMadeTiff(tags, {0, 0, 0, 0}, true);
    FileInfoRecord info;
    ASSERT_EQ(MV_FileInfoMemory(file.data(), &info, file.size()), StatusOk);
    // Three samples of 5 bits are described as a pixel of 16, so the two pixels take 4 bytes.
    EXPECT_EQ(std::tuple(info.Format, info.BitsPerPixel, info.ImageBytes, info.ColourOrder, info.ViewPerspective),
              std::tuple(FmtTiff, 16, 4, OrderBgr, ViewBottomUp));
    EXPECT_EQ(std::tuple(info.XResolution, info.YResolution, info.GrayResponseUnit), std::tuple(300, 0, 4));

    RowCollector rows;
    Bitmap record;
    ASSERT_EQ(LoadRows(file, rows, record, 1), StatusOk);
    // With rows of 1 bit asked for, BitsPerPixel still gives the depth of the file, while
    // biBitCount gives that of the rows.
    EXPECT_EQ(std::tuple(record.BitsPerPixel, record.InfoHeader.biBitCount, record.SourceFormat, record.XResolution,
                         record.GrayResponseUnit),
              std::tuple(16, 1, FmtTiff, 300, 4));
}

// Sizes that fit in the entry are read from it; one size counts for every sample, and a CCITT page has 1 bit.
TEST(TiffReader, DerivesTheDepthOfAPixel) {
    // Two sizes of 2 bytes fill the value field, while three need 6 bytes and are stored
    // elsewhere. In a big-endian file a lone size lies in the first half of the field, so reading
    // the field as one 32-bit number would give 8 << 16. Describing is broader than loading: 8 and
    // 8 for two samples gives 16 here, though such a page is refused when loaded.
    const std::pair<Tags, int> cases[] = {
        {{{kBits, {5, 5, 5}}, {kSamples, {3}}}, 16}, {{{kBits, {8, 8, 8}}, {kSamples, {3}}}, 24},
        {{{kBits, {8}}, {kSamples, {3}}}, 24},       {{{kBits, {}}, {kSamples, {3}}}, 24},
        {{{kBits, {8, 8}}, {kSamples, {2}}}, 16},    {{{kBits, {4}}}, 4},
        {{{kBits, {8}}, {kCompression, {4}}}, 1},
    };
    for (const auto& [tags, bits] : cases) {
        for (const bool bigEndian : {false, true}) {
            const File file = HandMadeTiff(tags, {0, 0, 0, 0, 0, 0}, bigEndian);
            FileInfoRecord info;
            ASSERT_EQ(MV_FileInfoMemory(file.data(), &info, file.size()), StatusOk);
            EXPECT_EQ(info.BitsPerPixel, bits) << testing::PrintToString(tags) << bigEndian;
        }
    }
}

// The file says 12 bits, but its rows come as 8.
TEST(TiffReader, AWholeBitmapHoldsTwelveBitGreyAsEight) {
    WriteFileBytes("grey.tif", HandMadeTiff({{kBits, {12}}}, {0x0A, 0x0A, 0x77, 0x77}));
    FileInfoRecord info;
    ASSERT_EQ(MV_FileInfo("grey.tif", &info), StatusOk);
    EXPECT_EQ(info.BitsPerPixel, 12);
    Bitmap loaded;
    ASSERT_EQ(MV_LoadTIFBitmap("grey.tif", &loaded), StatusOk);
    EXPECT_EQ(loaded.BitsPerPixel, 8);
    EXPECT_EQ(ImageOf(loaded).pixels, (std::vector<COLORREF>{Grey(0xA0), Grey(255)}));
}

TEST(TiffReader, NamesTheCompression) {
    const std::pair<int, std::string> names[] = {
        {1, "None"}, {2, "CCITT"}, {3, "CCITT Group 3 Fax"},  {4, "CCITT Group 4 Fax"},
        {5, "LZW"},  {6, "JPEG"},  {kPackBits, "Run Length"}, {7, ""}};
    for (const auto& [compression, name] : names) {
        const File file = HandMadeTiff({{kCompression, {compression}}}, {0, 0});
        FileInfoRecord info;
        // An empty name stands for a compression that the description must refuse. JPEG is
        // described, with a format of its own, although loading such a page fails with
        // ErrTiffCompression.
        ASSERT_EQ(MV_FileInfoMemory(file.data(), &info, file.size()), name.empty() ? ErrBadFormat : StatusOk);
        if (name.empty()) continue;
        EXPECT_EQ(info.Compression, name);
        EXPECT_EQ(info.Format, compression == 6 ? FmtTiffJpeg : FmtTiff);
    }
}

TEST(TiffReader, DeliversTilesABandAtATime) {
    MustRun("pgmramp -lr 100 100 | pamtotiff > plain.tif && tiffcp -t -w 64 -l 64 plain.tif tiled.tif");
    RowCollector rows;
    Bitmap record;
    ASSERT_EQ(LoadRows(ReadFileBytes("tiled.tif"), rows, record), StatusOk);
    // Tiles of 64 rows cut the 100 rows into bands of 64 and 36, hence two calls. Two tiles lie
    // side by side in a band, and the columns past 100 must not be shown.
    EXPECT_EQ(std::pair(rows.calls, rows.rows), std::pair(2, 100));
    EXPECT_EQ(rows.Shown(record), Shown(ReadFileBytes("plain.tif")));
    EXPECT_TRUE(record.Flags & BmpFlagGreyPalette);
}

// Three pages, as wide as their numbers. The second's link is then pointed elsewhere.
TEST(TiffReader, FollowsTheChainOfPages) {
    // The copy is made little-endian with -L, because TiffDirectory, NumberAt and SetNumberAt work
    // on that order.
    MustRun("for w in 1 2 3; do pgmramp -tb $w 2 | pamtotiff > $w.tif; done; tiffcp -L 1.tif 2.tif 3.tif all.tif");
    const File whole = ReadFileBytes("all.tif");
    const TiffDirectory second(whole, 2);
    const uint32_t third = NumberAt(whole, second.link);
    struct Case {
        size_t link;
        int page;
        // The number of the page reached, which is also its width, or else the error status.
        int reached;
    };
    // Page 0 gives the first page, and a number past the end gives the last. A link to bytes that
    // make no directory ends the chain at page 2. A link past the end of the file does no harm
    // until page 3 is asked for, and then it is an error. So is a link back to page 2 or page 1,
    // which would otherwise go round for ever with INT_MAX.
    const Case cases[] = {{third, 0, 1},
                          {third, 2, 2},
                          {third, INT_MAX, 3},
                          {8, 3, 2},
                          {whole.size() - 64, 3, 2},
                          {whole.size() + 1, 2, 2},
                          {whole.size() + 1, 3, ErrBadFormat},
                          {second.offset, 3, ErrBadFormat},
                          {TiffDirectory(whole).offset, INT_MAX, ErrBadFormat}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " with a link to " << c.link);
        File file = whole;
        SetNumberAt(file, second.link, c.link);
        const PageOption option(c.page);
        FileInfoRecord info;
        const int described = MV_FileInfoMemory(file.data(), &info, file.size());
        // Pages is expected to be the page reached and not the total: with page 0 asked for it is
        // 1, though the file has three.
        EXPECT_EQ(described == StatusOk ? info.Pages : described, c.reached);
        RowCollector rows;
        Bitmap record;
        const int loaded = LoadRows(file, rows, record);
        EXPECT_EQ(loaded == StatusOk ? record.Width : loaded, c.reached);
    }
}

// A refused setting leaves the page that was set before in force.
TEST(TiffReader, ARefusedOptionKeepsThePage) {
    MustRun("for w in 1 2; do pgmramp -tb $w 2 | pamtotiff > $w.tif; done; tiffcp 1.tif 2.tif both.tif");
    const PageOption second(2);
    // Each record has one negative number, in the fifth, first and second place in turn, among
    // others that are in range.
    const TiffOptionsRecord refused[] = {{150, 150, 0, 0, -1}, {-1, 150, 0, 0, 1}, {150, INT_MIN, 0, 0, 1}};
    for (const TiffOptionsRecord& options : refused) {
        EXPECT_EQ(MV_SetTIFFOption(&options), ErrBadParameter);
        Bitmap loaded;
        ASSERT_EQ(MV_LoadTIFBitmap("both.tif", &loaded), StatusOk);
        EXPECT_EQ(loaded.Width, 2);
    }
}

// As in GIF, a code past the next free one is damage, which libtiff refuses too, after the rows before it; the next
// free code is the string being defined. In both bit orders, with that code first in the second row, where the loop
// over whole codes meets it, or last before the end code, where codes come one at a time.
TEST(TiffReader, AnLzwCodePastTheNextFreeOneIsDamage) {
    constexpr int kAcross = 20;
    const auto strip = [](bool oldStyle, bool last, int past) {
        // After the clear code, the first code defines nothing and each later one defines a string
        // from 258 up. Twenty codes thus define 258 to 276, and the next free code is 277 = 257 +
        // 20. With 18 more before it, it is 295. The cap at 511 keeps the code within 9 bits.
        const int code = std::min(257 + kAcross + (last ? kAcross - 2 : 0) + past, 511);
        std::vector<int> codes = {256};
        for (int x = 0; x < kAcross; ++x) codes.push_back(5 * x % 16 + 1);
        if (!last) codes.push_back(code);
        // Two codes fewer than a row has pixels, because the code under test stands for two: the
        // string before it and that string's first pixel again.
        for (int x = 0; x < kAcross - 2; ++x) codes.push_back(3 * x % 16 + 1);
        if (last) codes.push_back(code);
        codes.push_back(257);
        return HandMadeTiff({{kWidth, {kAcross}}, {kHeight, {2}}, {kCompression, {kLzw}}},
                            NineBitCodes(codes, oldStyle));
    };
    for (const bool oldStyle : {false, true}) {
        for (const bool last : {false, true}) {
            WriteFileBytes("sound.tif", strip(oldStyle, last, 0));
            const Image shown = ShownByLibtiff("sound.tif");
            // On damage just the finished first row is expected, even when the bad code stands for
            // the last two pixels of the second.
            const Image firstRow = {kAcross, 1, {shown.pixels.begin(), shown.pixels.begin() + kAcross}};
            for (const int past : {0, 1, 511}) {
                SCOPED_TRACE(testing::Message()
                             << (oldStyle ? "old-style, " : "") << (last ? "last, " : "first, ") << past << " past");
                const File file = strip(oldStyle, last, past);
                WriteFileBytes("in.tif", file);
                EXPECT_EQ(RunTool("tiffcp -c none in.tif out.tif").status == 0, past == 0);
                RowCollector rows;
                Bitmap record;
                EXPECT_EQ(LoadRows(file, rows, record), past == 0 ? StatusOk : ErrBadCodeData);
                EXPECT_EQ(rows.Shown(record), past == 0 ? shown : firstRow);
            }
        }
    }
}

// LZW as older writers left it. New-style codes grow to 13 bits. Old-style ones come last bit first, grow one code
// later and stop at 12 bits, and their writers need not clear: the table then stays full, and the codes after it define
// nothing more. `idle` counts those.
struct WideLzw {
    WideLzw(const File& bytes, bool oldStyle) {
        const int widest = oldStyle ? 12 : 13;
        std::vector<bool> bits;
        int width = 9;
        const auto put = [&](int code) {
            for (int i = 0; i < width; ++i) bits.push_back(code >> (oldStyle ? i : width - 1 - i) & 1);
        };
        std::map<std::pair<int, int>, int> strings;
        int matched = bytes[0];
        put(256);
        for (const int byte : std::span(bytes).subspan(1)) {
            // The code that a new string would get; 256 and 257 are taken by clear and end.
            const int next = 258 + static_cast<int>(strings.size());
            if (const auto string = strings.find({matched, byte}); string != strings.end()) {
                matched = string->second;
                continue;
            }
            put(matched);
            if (next < 1 << widest) {
                strings.insert({{matched, byte}, next});
            } else {
                ++idle;
            }
            matched = byte;
            // In the new style the width grows once 511 is defined, in the old style once 512 is.
            // The same step is taken at each further width, up to the widest.
            if (next + (oldStyle ? 0 : 1) == 1 << width && width < widest) ++width;
            // The new style clears after defining 8189, so its table never fills and `idle` stays
            // 0. The clear code must go out at the old width, before the width falls back to 9.
            if (oldStyle || next + 1 < 8190) continue;
            put(256);
            strings.clear();
            width = 9;
        }
        // The string still being matched has not been written yet. No end code follows, so the
        // reader has to stop when it has its rows.
        put(matched);
        codes.resize((bits.size() + 7) / 8);
        for (size_t i = 0; i < bits.size(); ++i) codes[i / 8] |= bits[i] << (oldStyle ? i % 8 : 7 - i % 8);
    }

    File codes;
    int idle = 0;
};

TEST(TiffReader, ReadsThirteenBitLzwAndOldStyleLzwThatNeverClears) {
    for (const bool oldStyle : {false, true}) {
        Bitmap picture = MakePicture(256, oldStyle ? 30 : 200, {8});
        const File pixels = StorageOf(picture);
        const WideLzw lzw(pixels, oldStyle);
        const File file =
            HandMadeTiff({{kWidth, {256}}, {kHeight, {picture.Height}}, {kCompression, {kLzw}}}, lzw.codes);
        Bitmap loaded;
        ASSERT_EQ(Load(file, loaded), 1);
        EXPECT_EQ(StorageOf(loaded), pixels) << oldStyle;
        if (!oldStyle) {
            // Before its first clear the writer puts out fewer than 8190 codes of at most 13 bits
            // each, so more bytes than this show that the table did reach its limit and was
            // cleared.
            EXPECT_GT(lzw.codes.size(), 8190u * 13 / 8);
            continue;
        }
        // libtiff reads old-style codes so too, as long as no more than 1023 come on a full table.
        EXPECT_GT(lzw.idle, 200);
        EXPECT_LT(lzw.idle, 1024);
        WriteFileBytes("in.tif", file);
        EXPECT_EQ(ImageOf(loaded), ShownByLibtiff("in.tif"));
    }
}

}  // namespace
}  // namespace mivo::test
