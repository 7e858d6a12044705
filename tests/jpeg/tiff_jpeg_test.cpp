/*
 * Checks JPEG pages in TIFF files in both directions. Bitmaps are saved or appended, and the
 * result is read back through tiffdump, libtiff and the library's own loader. For reading,
 * OldJpegTiff wraps a cjpeg stream in a directory, tests change entries or the body before Bytes()
 * builds the file, and the picture must equal that of the bare stream. Comparisons with libtiff
 * allow a small difference, as decoders round differently.
 */
#include <gtest/gtest.h>

#include "helpers.h"
#include "support/old_jpeg_tiff.h"

namespace mivo::test {
namespace {

// Reduces a tag line of tiffdump to number, type and values: "ImageWidth (256) LONG (4) 1<19>"
// becomes "256 LONG 1<19> ". Lines of another shape, such as the header, drop out.
std::string Dump(const File& file) {
    WriteFileBytes("dumped.tif", file);
    return MustRun(
        "tiffdump dumped.tif | sed -nE 's/^[^(]*\\(([0-9]+)\\) ([A-Z]+) \\([0-9]+\\) /\\1 \\2 /p' | tr '\\n' ' '");
}

TEST(TiffJpeg, WritesItsDirectoryAndDataAreaInOrder) {
    Bitmap bitmap = FromImage(Gradients(19, 11));
    bitmap.XResolution = 300;
    bitmap.YResolution = 72;
    const File grey = Saved(bitmap, FmtTiffJpeg2x2, 8, 255);
    // One tile covers the picture, so 322 and 323 repeat its size. The AC table at 436 takes 16
    // counts and 162 values and ends at 614, where the data starts and runs to the end of the
    // file.
    EXPECT_EQ(Dump(grey),
              "254 LONG 1<0> 256 LONG 1<19> 257 LONG 1<11> 258 SHORT 1<8> 259 SHORT 1<6> 262 SHORT 1<1> 274 SHORT 1<1> "
              "277 SHORT 1<1> 282 RATIONAL 1<300> 283 RATIONAL 1<72> 284 SHORT 1<1> 296 SHORT 1<2> 322 SHORT 1<19> "
              "323 SHORT 1<11> 324 LONG 1<614> 325 LONG 1<" +
                  std::to_string(grey.size() - 614) +
                  "> 512 SHORT 1<1> 515 SHORT 1<0> 519 LONG 1<336> 520 LONG 1<404> 521 LONG 1<436> ");
    EXPECT_EQ(grey[336 + 63], 255);

    // The lengths count the closing zero, 8 + 1 and 6 + 1. The calls name no bitmap, so without
    // the clearing after the save the texts would go into later files too.
    MV_SetComment(CmtArtist, "Somebody", 9);
    MV_SetComment(CmtCopyright, "Nobody", 7);
    const File color = Saved(bitmap, FmtTiffJpeg2x1, 24, 10);
    MV_SetComment(CmtArtist, nullptr, 0);
    MV_SetComment(CmtCopyright, nullptr, 0);
    const std::string dump = Dump(color);
    for (const char* part :
         {"258 SHORT 3<8 8 8> 259 SHORT 1<6> 262 SHORT 1<6>", "315 ASCII 9<Somebody\\0> 322",
          "530 SHORT 2<2 1> 531 SHORT 1<2> 532 RATIONAL 6<0 255 128 255 128 255> 33432 ASCII 7<Nobody"}) {
        EXPECT_NE(dump.find(part), dump.npos) << part << " is not in " << dump;
    }
    EXPECT_LE(MaxDifference(Libtiff(color), Shown(color)), 4);
}

TEST(TiffJpeg, AppendsPagesInTheFilesByteOrder) {
    const Image photo = Photograph();
    // tiffcp -B writes big-endian, so the pages added below must follow that order.
    WriteFileBytes("pages.tif",
                   WrittenByPeer({24, "pnmtotiff -truecolor in.ppm >le.tif && tiffcp -B le.tif be.tif && cat be.tif"},
                                 Gradients(9, 9)));
    Bitmap color = FromImage(photo), grey = FromImage(Gradients(30, 20), {BitsGrey});
    ASSERT_EQ(MV_SaveFile("pages.tif", &color, FmtTiffJpeg2x2, 24, 10, SaveFlagAppend, nullptr, nullptr), StatusOk);
    const PageOption second(2);
    // Without the append flag the page is still added to the existing TIFF, as the count of 3
    // below shows.
    ASSERT_EQ(MV_SaveBitmap("pages.tif", &grey, FmtTiffJpeg, 8, 10), StatusOk);

    const File file = ReadFileBytes("pages.tif");
    EXPECT_GT(Psnr(Shown(file), photo), 30);
    // Libtiff counts from 0 and PageOption from 1. Page 9 of 3, below, gives the last one, index
    // 2.
    EXPECT_LE(MaxDifference(Libtiff(file, 1), Shown(file)), 4);
    const PageOption pastTheLast(9);
    EXPECT_EQ(InfoOf(file).Pages, 3);
    EXPECT_LE(MaxDifference(Libtiff(file, 2), Shown(file)), 1);

    EXPECT_EQ(MV_SaveBitmap("new.tif", &grey, FmtTiffJpeg, 8, 10), StatusOk);
    EXPECT_EQ(InfoOf(ReadFileBytes("new.tif")).Pages, 1);
    WriteFileBytes("other", File(20, 'x'));
    EXPECT_EQ(MV_SaveBitmap("other", &grey, FmtTiffJpeg, 8, 10), ErrRead);
    EXPECT_EQ(ReadFileBytes("other"), File(20, 'x'));
}

TEST(TiffJpeg, AFailedAppendLeavesTheEarlierPage) {
    Bitmap first = FromImage(Gradients(19, 11)), second = MakePicture(300, 300);
    ASSERT_EQ(MV_SaveBitmap("pages.tif", &first, FmtTiffJpeg, 24, 10), StatusOk);
    const File before = ReadFileBytes("pages.tif");
    // Row 0 is delivered but answered with 9, which must come back as the result of the save.
    const auto supply = [](BitmapRecord* bitmap, unsigned char* buffer, int row, int, void*) {
        MV_GetBitmapRow(bitmap, buffer, row, bitmap->BytesPerLine);
        return row == 0 ? 9 : int{StatusOk};
    };
    EXPECT_EQ(MV_SaveFile("pages.tif", &second, FmtTiffJpeg, 24, 2, SaveFlagAppend, supply, nullptr), 9);
    // Remains of the second page may follow, but the old bytes, with the first directory's link to
    // the next, must be as before.
    EXPECT_EQ(Slice(ReadFileBytes("pages.tif"), 0, before.size()), before);
}

TEST(TiffJpeg, ReadsStripsAndEmbeddedStreamsAsLibtiffDoes) {
    // -restart 1 puts a marker after each MCU row, where the scan can be cut into strips.
    const File jfif = Cjpeg(Photograph(50, 40), "-restart 1");
    for (const auto form : {OldJpegTiff::Strips, OldJpegTiff::StreamInStrips, OldJpegTiff::WholeStream}) {
        const File file = OldJpegTiff(jfif, form).Bytes();
        EXPECT_EQ(Shown(file), Shown(jfif)) << form;
        EXPECT_LE(MaxDifference(Libtiff(file), Shown(file)), 4) << form;
    }
    // A length that ends inside a segment ends the headers after it.
    OldJpegTiff cut(jfif, OldJpegTiff::StreamInStrips);
    cut.entries[514].values = {cut.entries[514].values[0] - 1};
    EXPECT_EQ(Shown(cut.Bytes()), Shown(jfif));
    EXPECT_LE(MaxDifference(Libtiff(cut.Bytes()), Shown(jfif)), 4);
}

// The stream holds the tables and the frame, and ends at its length before the directory's values; the first strip
// starts with the scan's header, and each strip is coded on its own. With a restart marker between each two strips
// and an interval of one strip, that is the cjpeg file.
TEST(TiffJpeg, ReadsAStreamOfTablesWhoseScanIsInTheStrips) {
    // With 2x1 sampling an MCU is 8 lines high, so -restart 3 gives strips of 24, 24 and 22 lines.
    // By default it is 16 high, and 40 lines give 16, 16 and 8.
    for (const auto& [width, height, options] :
         {std::tuple{90, 70, "-sample 2x1 -restart 3"}, std::tuple{50, 40, "-restart 1"}}) {
        SCOPED_TRACE(options);
        const File jfif = Cjpeg(Photograph(width, height), options);
        const File file = OldJpegTiff(jfif, OldJpegTiff::TablesOnlyStream).Bytes();
        const Image shown = Shown(file);
        EXPECT_EQ(shown, Shown(jfif));
        EXPECT_LE(MaxDifference(shown, Djpeg(jfif)), 2);
        EXPECT_LE(MaxDifference(Libtiff(file), shown), 4);
    }
}

// Bare colour data taken as one component would be noise. Large enough for that not to look like the luminance.
TEST(TiffJpeg, AReferenceWithoutChromaDoesNotMakeColourDataGrey) {
    const File jfif = Cjpeg(Photograph(96, 64), "-restart 1");
    // Neither reference centres chroma at 128. Bare strips have only the directory to describe
    // them and are refused, while an embedded stream brings its own headers.
    for (const std::vector<int>& reference : {std::vector{0, 255, 0, 255, 0, 255}, std::vector{0, 255, 0, 0, 0, 0}}) {
        OldJpegTiff bare(jfif, OldJpegTiff::Strips), embedded(jfif, OldJpegTiff::StreamInStrips);
        bare.entries[532] = embedded.entries[532] = {4, reference};
        EXPECT_EQ(LoadStatus(bare.Bytes()), ErrBadFormat) << reference[3];
        EXPECT_EQ(Shown(embedded.Bytes()), Shown(jfif)) << reference[3];
    }
}

TEST(TiffJpeg, AnEmbeddedStreamWithoutAScanLeavesThePageToItsDirectory) {
    const File jfif = Cjpeg(Photograph(50, 40), "-restart 1");
    OldJpegTiff tiff(jfif, OldJpegTiff::Strips);
    // The body follows the 8-byte TIFF header, so this points just behind the JFIF bytes, to a
    // stream with a 9 by 9 frame and no scan.
    tiff.entries[513] = {4, {static_cast<int>(8 + jfif.size())}};
    tiff.body = FileBuilder()
                    .Append(jfif)
                    .U8({0xFF, 0xD8})
                    .Append(Segment(0xC2, {8, 0, 9, 0, 9, 1, 1, 0x11, 0}))
                    .U8({0xFF, 0xD9});
    EXPECT_EQ(Shown(tiff.Bytes()), Shown(jfif));
}

TEST(TiffJpeg, ReadsOrRefusesEachEntry) {
    struct Case {
        std::map<int, OldJpegTiff::Entry> entries;
        int status = ErrBadFormat;
        int view = ViewTopDown;
    };
    const File jfif = Cjpeg(Photograph(50, 40), "-restart 1");
    const std::vector<int> reference = {0, 255, 128, 255, 128, 255};
    // The 40 lines make three strips of up to 16. Two byte counts are therefore refused, a height
    // of 49 lacks a fourth strip, and 8 rows per strip would split an MCU. Three counts of 9 suit
    // the directory but leave too little data to decode.
    for (const auto& [entries, status, view] : std::vector<Case>{
             {{{274, {3, {2}}}}, StatusOk},
             {{{274, {3, {4}}}}, StatusOk, ViewBottomUp},
             {{{532, {4, reference}}}, StatusOk},
             {{{532, {4, reference}}, {528, {3, {1}}}}, StatusOk, ViewBottomUp},
             {{{532, {4, {16, 235, 128, 240, 128, 240}}}}},
             {{{256, {4, {50, 50}}}}},
             {{{258, {3, {12, 12, 12}}}}},
             {{{262, {3, {3}}}}},
             {{{277, {3, {2}}}}},
             {{{279, {4, {9, 9}}}}},
             {{{284, {3, {2}}}}},
             {{{512, {3, {14}}}}},
             {{{529, {4, {1}}}}},
             {{{530, {3, {3, 1}}}}},
             {{{531, {3, {1}}}}},
             {{{278, {3, {8}}}}, ErrJpegTileSize},
             {{{257, {3, {49}}}}, ErrJpegData},
             {{{279, {4, {9, 9, 9}}}}, ErrJpegData},
         }) {
        OldJpegTiff tiff(jfif, OldJpegTiff::Strips);
        for (const auto& [tag, entry] : entries) tiff.entries[tag] = entry;
        const File file = tiff.Bytes();
        SCOPED_TRACE(entries.begin()->first);
        Bitmap bitmap;
        if (status == ErrBadFormat) {  // it falls to the reader of other TIFF files
            WriteFileBytes("refused.tif", file);
            EXPECT_EQ(MV_GetCompressFileStamp("refused.tif", &bitmap), ErrBadFormat);
            EXPECT_NE(Load(file, bitmap), StatusOk);
        } else {
            EXPECT_EQ(Load(file, bitmap), status);
            EXPECT_TRUE(status != StatusOk || bitmap.ViewPerspective == view);
        }
    }
}

}  // namespace
}  // namespace mivo::test
