// Headerless fax, and through it the T.4 and T.6 coders.
#include <gtest/gtest.h>

#include "drawings.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// The spaces at both ends let the code be joined to others and stay readable.
const std::string kEol = " 000000000001 ";

std::string Times(int count, const std::string& text) {
    std::string all;
    while (count-- > 0) all += text;
    return all;
}

LoadInfoRecord PageOf(int format, int width, int height, unsigned flags = LiTopDown) {
    // In order: format, size, bits per pixel, both resolutions, the offset of the codes and the
    // flags.
    return {format, width, height, 1, 204, 98, 0, flags};
}

// Every terminating and make-up code in both colours, then noise and drifting edges for the two-dimensional modes.
// The width is a multiple of 32, so the storage is a PBM's raster.
Bitmap EveryCode() {
    // Twice the longest run is 5376, so the white rest of a row never gets a negative length.
    constexpr int kWidth = 5504;
    std::string rows;
    // Runs grow by 1 up to 64, which takes in the terminating codes, and then by 64 for the
    // make-up codes. 2688 is more than the largest make-up code, 2560, and so needs two of them.
    for (int run = 0; run <= 2688; run += run < 64 ? 1 : 64) {
        rows += std::string(run, '.') + std::string(run, '#') + std::string(kWidth - 2 * run, '.') + '/';
    }
    rows += std::string(kWidth, '#') + '/';
    unsigned seed = 1;
    for (int y = 0; y < 24; ++y, rows += '/') {
        for (int x = 0, black = 0; x < kWidth; ++x) {
            seed = seed * 1664525 + 1013904223;
            // The colour changes with a chance of one in 2 + y / 3: at every second pixel on
            // average in the first rows, at every ninth in the last. The seed wraps as unsigned
            // arithmetic does, so the page is the same in every run.
            black ^= (seed >> 16) % (2 + y / 3) == 0;
            rows += black ? '#' : '.';
        }
    }
    return Drawn(rows);
}

std::string PbmOf(Bitmap& page) {
    // This also relies on the page being top-down with set bits black, as in a raw PBM.
    const File raster = StorageOf(page);
    return "P4\n" + std::to_string(page.Width) + " " + std::to_string(page.Height) + "\n" +
           std::string(raster.begin(), raster.end());
}

TEST(RawFax, Fax2tiffReadsEveryCode) {
    Bitmap page = EveryCode();
    for (const auto& [format, option] : {std::pair{FmtRawFaxG3, "-1"}, {FmtRawFaxG3_2D, "-2"}, {FmtRawFaxG4, "-4"}}) {
        // The file holds bare codes, so the command has to pass on the width and the coding
        // itself.
        ASSERT_EQ(MV_SaveBitmap("page.fax", &page, format, 1, 0), StatusOk);
        MustRun("fax2tiff -M -X 5504 -o page.tif " + std::string(option) + " page.fax");
        // It takes the end-of-page mark for further rows.
        EXPECT_TRUE(MustRun("tifftopnm page.tif | pamcut -height " + std::to_string(page.Height)) == PbmOf(page))
            << format;
    }
}

TEST(RawFax, WeReadEveryCodeFromPeers) {
    const struct {
        int format;
        unsigned flags;
        std::string command;
    } kCases[] = {
        {FmtRawFaxG3, 0, "pbmtog3 -nofixedwidth page.pbm"},
        {FmtRawFaxG3, LiLsbFirst, "pbmtog3 -nofixedwidth -reversebits -align16 page.pbm"},
        {FmtRawFaxG3_2D, 0, "tiffcp -r 9999 -c g3:2d plain.tif coded.tif; tail -c +9 coded.tif"},
        {FmtRawFaxG3_2D, 0, "tiffcp -r 9999 -c g3:2d:fill plain.tif coded.tif; tail -c +9 coded.tif"},
        {FmtRawFaxG4, LiLsbFirst, "tiffcp -r 9999 -c g4 -f lsb2msb plain.tif coded.tif; tail -c +9 coded.tif"},
        {FmtRawFaxG4, 0, "convert page.pbm group4:-"},
    };
    Bitmap page = EveryCode();
    WriteFileBytes("page.pbm", FileBuilder().Text(PbmOf(page)));
    MustRun("pnmtotiff -miniswhite page.pbm >plain.tif");
    for (const auto& [format, flags, command] : kCases) {
        // The peers' output carries no size of its own. The height also tells the decoder where to
        // stop, ahead of whatever follows the codes.
        const Headerless described(PageOf(format, page.Width, page.Height, LiTopDown | flags));
        Bitmap loaded;
        ASSERT_EQ(Load(FileBuilder().Text(MustRun(command)), loaded), StatusOk) << command;
        EXPECT_TRUE(StorageOf(loaded) == StorageOf(page)) << command;
    }
}

TEST(RawFax, WritesExactCodes) {
    // Four zeros and the 12 bits of an EOL make two bytes. After the row ##.. the codes take 14
    // bits, so six zeros are needed to end the next EOL on a byte.
    const std::string first = "0000" + kEol;  // each EOL ends a byte
    // 2623 is 2560 + 63, one make-up code and one terminating code. One more pixel makes it 2560 +
    // 64 + 0 and takes three codes.
    const std::string blank = std::string(2623, '.');
    // In the two-dimensional case the first and fifth rows are coded by themselves and tagged 1,
    // while the three between them refer to the row above and are tagged 0. The Group 3 cases end
    // with six EOLs, counting the one after the last row, and the Group 4 cases with two.
    const struct {
        int format;
        std::string rows;
        std::string codes;
    } kCases[] = {
        {FmtRawFaxG3, "##../", first + "00110101 11 0111 000000" + kEol + Times(5, first)},
        {FmtRawFaxG3, blank + "/", first + "000000011111 00110100" + kEol + Times(5, first)},
        {FmtRawFaxG3, blank + "./", first + "000000011111 11011 00110101 000" + kEol + Times(5, first)},
        {FmtRawFaxG3_2D, Times(5, "../"),
         first + "1 0111 0000000" + kEol + Times(3, "0 1 00" + kEol) + "1 0111 0000000" + kEol +
             Times(5, "1 000" + kEol) + "1"},
        {FmtRawFaxG4, ".##...../..##..../......../", "001 000111 11 1  011 011 1  0001 1" + kEol + kEol},
        {FmtRawFaxG4, "../", "1 0000000" + kEol + kEol},
    };
    for (const auto& [format, rows, codes] : kCases) {
        Bitmap page = Drawn(rows);
        EXPECT_EQ(Saved(page, format), Packed(codes)) << codes;
    }
}

TEST(RawFax, DecodesUnusualAndDamagedRows) {
    // Two white, two black and four white pixels, which fill the row of eight.
    const std::string good = "0111 11 1011";  // ..##....
    // The same row in two-dimensional coding: horizontal mode with runs of two and two, then a
    // vertical code for the rest.
    const std::string horizontal = "001 0111 11 1 ";
    const std::string uncompressed = "0000001111 ";
    // Group 3 can pick up again at the next EOL, so a damaged row costs only itself as long as one
    // follows. Group 4 has no such marks, and a bad code ends the load. After a proper end mark
    // the rows still due are white, whereas codes that just run out are an error.
    const struct {
        const char* name;
        int format;
        int height;
        std::string codes;
        std::string outcome;
    } kCases[] = {
        {"noise before the first EOL, none after the last", FmtRawFaxG3, 1, "1101" + kEol + good, "..##..../"},
        {"a run past the row", FmtRawFaxG3, 2, kEol + "0111 000100" + kEol + good, "..######/..##..../"},
        {"a short row", FmtRawFaxG3, 2, kEol + "0111 10" + kEol + good, "..###.../..##..../"},
        {"a bad code", FmtRawFaxG3, 2, kEol + "0111 10 000000001 11" + kEol + good, "..###.../..##..../"},
        {"a bad code and no EOL", FmtRawFaxG3, 1, kEol + "0111 10 000000001 11", "-73"},
        {"empty runs", FmtRawFaxG3, 1, kEol + Times(40, "00110101 0000110111") + good, "..##..../"},
        {"more empty runs than a row keeps", FmtRawFaxG4, 2,
         Times(40, "001 00110101 0000110111") + horizontal + "0001 1 1 1", "..##..../####..../"},
        {"after RTC", FmtRawFaxG3, 9, kEol + good + Times(6, kEol) + good, "..##..../" + Times(8, "......../")},
        {"no RTC", FmtRawFaxG3, 9, kEol + good + Times(5, kEol), "-73"},
        {"empty rows", FmtRawFaxG3, 12, Times(3, Times(4, kEol) + good), Times(3, Times(3, "......../") + "..##..../")},
        {"after a tagged RTC", FmtRawFaxG3_2D, 9, kEol + "1" + good + Times(6, kEol + "1"),
         "..##..../" + Times(8, "......../")},
        {"a first row with a reference", FmtRawFaxG3_2D, 1, kEol + "0" + horizontal, "..##..../"},
        {"an EOL for a mode", FmtRawFaxG3_2D, 2, kEol + "0 001 0111 11" + kEol + "1" + good, "-74"},
        {"an EOL for a run", FmtRawFaxG3_2D, 2, kEol + "0 001 0111" + kEol + "1" + good, "......../..##..../"},
        {"another extension", FmtRawFaxG3_2D, 2, kEol + "0 0000001000 11" + kEol + "1" + good, "......../..##..../"},
        {"after EOFB", FmtRawFaxG4, 5, horizontal + "000" + kEol + kEol + "01", "..##..../" + Times(4, "......../")},
        {"no EOFB", FmtRawFaxG4, 2, horizontal, "-73"},
        {"an offset past the row", FmtRawFaxG4, 2, "0000011" + horizontal, "......../..##..../"},
        {"an offset before the row", FmtRawFaxG4, 2, horizontal + "0000010 1111", "-77"},
        {"a bad mode", FmtRawFaxG4, 1, "00000001 1111", "-77"},
        {"a bad run", FmtRawFaxG4, 1, "001 000000001 1111" + kEol + kEol, "-73"},
        {"uncompressed", FmtRawFaxG4, 2, uncompressed + "1 01 1 00000001 1 1" + "1111 1 1", Times(2, "#.##.###/")},
        {"five white pixels", FmtRawFaxG4, 1, uncompressed + "000001 1 0000001 0 1", ".....#../"},
        {"cut in uncompressed mode", FmtRawFaxG4, 1, uncompressed + "1 00000", "-75"},
    };
    for (const auto& [name, format, height, codes, outcome] : kCases) {
        const Headerless described(PageOf(format, 8, height));
        EXPECT_EQ(Outcome(Packed(codes)), outcome) << name;
    }
}

TEST(RawFax, VeryWideRowsOfSinglePixelsComeBack) {
    // The first two rows change colour at each pixel and are opposites, so each row has 70000
    // changes, more than 16 bits can count. The black row of 70001 takes the code for 2560 27
    // times, then 832 and 49.
    Bitmap page = Drawn(Times(35000, "#.") + "#/" + Times(35000, ".#") + "./" + std::string(70001, '#') + "/");
    for (const int format : {FmtRawFaxG3, FmtRawFaxG3_2D, FmtRawFaxG4}) {
        const Headerless described(PageOf(format, page.Width, page.Height));
        Bitmap loaded;
        ASSERT_EQ(Load(Saved(page, format), loaded), StatusOk);
        EXPECT_TRUE(StorageOf(loaded) == StorageOf(page)) << format;
    }
}

TEST(RawFax, TheDescriptionDecides) {
    // The four letters stand before the codes, which is why the offset is 4 by default.
    const File file = FileBuilder().Text("junk").Append(Packed("001 0111 11 1 0001 1"));
    const auto outcome = [&](int format, unsigned flags, int bits = 1, int offset = 4) {
        const Headerless described({format, 8, 2, bits, 204, 98, offset, flags});
        return Outcome(file);
    };
    EXPECT_EQ(outcome(FmtRawFaxG4 + 256, LiTopDown), "..##..../......../");
    // Without LiTopDown the first row decoded is the lowest one, so besides the colours the order
    // of the rows is reversed.
    EXPECT_EQ(outcome(FmtRawFaxG4, LiInverted), "########/##..####/");
    EXPECT_EQ(outcome(FmtWfxG3, 0), "-9");
    EXPECT_EQ(outcome(FmtRawFaxG4, 0, 8), "-13");
    EXPECT_EQ(outcome(FmtRawFaxG4, 0, 1, -1), "-4");
    // The descriptions made in the lambda are gone by now, and without one the file cannot be
    // recognised.
    EXPECT_EQ(Outcome(file), "-9");

    // No LiTopDown here either, hence the bottom-up view expected below.
    const Headerless described(PageOf(FmtRawFaxG3_2D, 8, 2, LiOrderRgb));
    FileInfoRecord info;
    ASSERT_EQ(MV_FileInfoMemory(file.data(), &info, 6), StatusOk);
    EXPECT_EQ(std::tuple(info.Format, info.ViewPerspective, info.ColourOrder, info.XResolution, info.YResolution),
              std::tuple(FmtRawFaxG3_2D, ViewBottomUp, OrderRgb, 204, 98));
    EXPECT_STREQ(info.Compression, "CCITT Group 3 Fax");
}

// How many more calls ReadWidth will answer with success before it refuses.
int answersLeft = 0;

// The file's first byte is its width.
int MV_CDECL ReadWidth(int file, LoadInfoRecord* record) {
    uint8_t width = 0;
    DWORD count = 0;
    ReadFile(reinterpret_cast<HANDLE>(static_cast<intptr_t>(file)), &width, 1, &count, nullptr);
    *record = PageOf(FmtRawFaxG4, width, 1);
    // The codes follow the width byte. The callback has moved the file position, so this offset
    // has to say where they begin.
    record->LiDataOffset = 1;
    // The count is tested before it is lowered, so a value of 1 gives one success and then a
    // refusal.
    return answersLeft-- > 0 ? int{StatusOk} : RowCollector::kStop;
}

TEST(RawFax, TheCallbackMayReadOrRefuseTheFile) {
    WriteFileBytes("page", Packed("00000110 001 0111 11 1"));
    EXPECT_EQ(MV_SetLoadInfoCallback(ReadWidth), nullptr);
    Bitmap page;
    // A refusal in the first call means only that the format is not recognised. A refusal in the
    // second stops the load, and its status reaches the caller. Success comes last, so that page
    // holds the picture for the checks below.
    for (const int expected : {int{ErrBadFormat}, RowCollector::kStop, int{StatusOk}}) {
        answersLeft = expected == ErrBadFormat ? 0 : expected == StatusOk ? 2 : 1;
        EXPECT_EQ(MV_LoadBitmap("page", &page, 0, OrderBgr), expected);
    }
    // Setting a callback returns the one before it. Removing it here keeps it from answering in
    // later tests.
    EXPECT_EQ(MV_SetLoadInfoCallback(nullptr), ReadWidth);
    EXPECT_EQ(DrawingOf(ImageOf(page)), "..##../");
    EXPECT_EQ(std::tuple(page.SourceFormat, page.XResolution, page.YResolution), std::tuple(FmtRawFaxG4, 204, 98));
}

TEST(RawFax, TheCodeTablesOutliveTheirReferences) {
    EXPECT_EQ(MV_Create1BitTable(), StatusOk);
    // There are more releases than the one creation above, and decoding still has to find its
    // tables afterwards.
    for (int i = 0; i < 3; ++i) MV_Free1BitTable();
    const Headerless described(PageOf(FmtRawFaxG4, 4, 1));
    EXPECT_EQ(Outcome(Packed("001 0111 11")), "..##/");
}

}  // namespace
}  // namespace mivo::test
