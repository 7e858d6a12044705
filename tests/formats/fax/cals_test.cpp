/*
 * Compares saved CALS files with one put together here, and loads copies in which a single header
 * record differs. Cals builds the header and appends the codes, and kRows is the drawing that the
 * accepted files must show.
 */
#include <gtest/gtest.h>

#include <map>

#include "drawings.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// Horizontal mode, two white, two black, then a vertical code to the end of the row. Six zeros
// fill the second byte, and two EOLs end the page.
const File kCodes = Packed("001 0111 11 1 000000 000000000001 000000000001");
const std::string kRows = "..##..../";

// As the library writes it, but for the records given by their numbers.
File Cals(const std::map<int, std::string>& changes = {}, const File& codes = kCodes) {
    FileBuilder file;
    int number = 0;
    for (const std::string text :
         {"srcdocid: NONE", "dstdocid: NONE", "txtfilid: NONE", "figid: NONE", "srcgph: NONE", "doccls: UNCLASS",
          "rtype: 1", "rorient: 000,270", "rpelcnt: 00008,00001", "rdensty: 0200", "notes: NONE"}) {
        ++number;
        // A changed record is taken as it stands, without a line end being added. Records start at
        // multiples of 128, and the header is then filled up to 2048.
        file.Text(changes.contains(number) ? changes.at(number) : text + "\n").PadTo(128 * number);
    }
    return file.PadTo(2048).Append(codes);
}

TEST(Cals, WritesItsHeaderWithTheNearestDensity) {
    Bitmap page = Drawn(kRows);
    // 220 lies midway between 200 and 240 and goes to the lower one, as 900 does between 600 and
    // 1200. A resolution of 0 gives 200.
    const std::pair<int, std::string> kCases[] = {{0, "0200"},   {220, "0200"}, {221, "0240"}, {271, "0300"},
                                                  {351, "0400"}, {900, "0600"}, {901, "1200"}};
    for (const auto& [resolution, digits] : kCases) {
        page.XResolution = resolution;
        EXPECT_EQ(Saved(page, FmtCals), Cals({{10, "rdensty: " + digits + "\n"}})) << resolution;
    }
}

TEST(Cals, ReadsOrRefusesEachHeader) {
    // "notes: " and 121 letters fill all 128 bytes, leaving no room for a line end. 4294967304 is
    // 2^32 + 8 and would wrap to the correct width of 8.
    const struct {
        int record;
        std::string text;
        int status;
        int density = 200;
    } kCases[] = {
        {9, "rpelcnt;[8]\t[1]", StatusOk},
        {10, "rdensity: 300", StatusOk, 300},
        {10, "other: 300", StatusOk, 0},
        {11, "notes: " + std::string(121, 'x'), StatusOk},
        {8, "other: 1", ErrBadFormat},
        {8, "rorient: 000", ErrRead},
        {4, " : ", ErrRead},
        {9, "rpelcnt: 8x,1", ErrBadImageSize},
        {9, "rpelcnt: 4294967304,1", ErrBadImageSize},
    };
    for (const auto& [record, text, status, density] : kCases) {
        SCOPED_TRACE(text);
        WriteFileBytes("page", Cals({{record, text}}));
        Bitmap page;
        RowCollector rows;
        ASSERT_EQ(MV_LoadCALSFile("page", &page, RowCollector::Collect, 1, &rows), status);
        if (status != StatusOk) continue;
        EXPECT_EQ(DrawingOf(rows.Shown(page)), kRows);
        EXPECT_EQ(std::tuple(page.SourceFormat, page.XResolution, page.YResolution),
                  std::tuple(FmtTiff, density, density));
    }
    // With type 2 the codes are a one-dimensional row after an EOL: two white, two black, four
    // white.
    EXPECT_EQ(Outcome(Cals({{7, "rtype: 2"}}, Packed("000000000001 0111 11 1011"))), kRows);
}

TEST(Cals, SaveBitmapKeepsBlackBlackWhateverThePalette) {
    Bitmap drawn = Drawn(kRows);
    const Image image = ImageOf(drawn);
    Bitmap pictures[] = {Drawn(kRows), FromImage(image, {1}), FromImage(image, {8}), FromImage(image, {24})};
    for (Bitmap& picture : pictures) {
        ASSERT_EQ(MV_SaveCALSBitmap("page", &picture), StatusOk);
        EXPECT_EQ(ReadFileBytes("page"), Cals()) << picture.BitsPerPixel;
    }
    // The height has five digits in the header, and 100000 needs six.
    Bitmap tooTall = BlankPage(1, 100000);
    EXPECT_EQ(MV_SaveCALSBitmap("page", &tooTall), ErrBadImageSize);
    EXPECT_EQ(MV_SaveCALSBitmap("page", nullptr), ErrNoBitmap);
    EXPECT_EQ(MV_SaveCALSBitmap(nullptr, &tooTall), ErrNoFileName);
}

}  // namespace
}  // namespace mivo::test
