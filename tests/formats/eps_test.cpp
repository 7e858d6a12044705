/*
 * Checks a saved EPS file byte for byte and feeds small PostScript programs to the loader. Program
 * puts one header before each text, and the tests compare the picture from Shown or the status
 * from LoadStatus. The last test instead wraps a TIFF in a binary header that points to it.
 */
#include <gtest/gtest.h>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// The title holds a slash and numbers, so a reader that failed to skip comments would find a name
// and operands in it.
File Program(const std::string& text) {
    return FileBuilder().Text("%!PS-Adobe-3.0 EPSF-3.0\n%%Title: a/b 12/26\n" + text);
}

TEST(Eps, WritesItsTextExactly) {
    Bitmap picture = FromImage({62, 1, std::vector<COLORREF>(62, RGB(0, 255, 0))});
    std::string expected =
        "%!PS-Adobe-3.0 EPSF-3.0\r\n%%TemplateBox:0 0 62 1\r\n%%BoundingBox: 0 0 77 1\r\n%%PageOrigin:0 0\r\n"
        "/width 62 def\r\n/height 1 def\r\n/pixwidth 77 def\r\n/pixheight 1 def\r\n/picstr width string def\r\n"
        "/dopic {\r\ngsave\r\nwidth height 8\r\n[width 0 0 height neg 0 height]\r\n"
        "{currentfile picstr readhexstring pop}\r\nimage\r\ngrestore\r\n} def\r\npixwidth pixheight scale\r\ndopic\r\n";
    // A line holds 60 samples, so 62 pixels leave two for the next line.
    for (int x = 0; x < 60; ++x) expected += "9F";
    ASSERT_EQ(MV_SaveEPSBitmap("out", &picture, 8), StatusOk);
    EXPECT_EQ(ReadFileBytes("out"), FileBuilder().Text(expected + "\r\n9F9F\r\n%%Trailer\r\nshowpage\r\n"));
}

TEST(Eps, FindsTheImageStatementAndItsOperands) {
    const Image grey = {2, 1, {0xA0A0A0, 0x101010}};
    // In the second case the samples have 4 bits, and A becomes A0, not AA. In the third the size
    // operands are 0 and the matrix supplies the size. Procedures holding 9 9 9 image are never
    // called, so their image must not count.
    const std::pair<std::string, Image> cases[] = {
        {"2 1 8 [2 0 0 -1 0 1] {next} image\na0 1\r\n0", grey},
        {"  2\n1 4\n[2 0 0 -1 0 1]\n{next} image\nA1", grey},
        {"0 0 8 [2 0 0 -1 0 1] {next} image\nA010", grey},
        {"/w 2 def /across w def\n/bits\t8 def\n/go {\n gsave across 1 bits m {next} image grestore\n} def\ngo\nA010",
         grey},
        {"/B {bind def} bind def\n/skip {9 9 9 image} B\n2 1 8 m {next} image\nA010", grey},
        {"/unused {/a 1 def 9 9 9 image} def\n2 1 1 m {next} image\n80", {2, 1, {0xFFFFFF, 0}}},
        {"1 1 8 m {next} false 3 colorimage\n010203", {1, 1, {RGB(1, 2, 3)}}}};
    for (const auto& [text, image] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Shown(Program(text)), image);
    }
}

TEST(Eps, RefusesWhatItCannotShow) {
    // 4294967297 is 2^32 + 1 and would wrap to a width of 1. Definitions that lead back to
    // themselves must end in an error. In the last case the a and e of Trailer must not serve as
    // hex digits for the second sample.
    const std::pair<std::string, int> cases[] = {{"newpath 0 0 moveto showpage\n", ErrBadFormat},
                                                 {"w 1 8 m {next} image\n00", ErrBadFormat},
                                                 {"0 1 8 [0 0 0 1 0 0] {next} image\n00", ErrBadFormat},
                                                 {"4294967297 1 8 m {next} image\n00", ErrBadFormat},
                                                 {"/a {b} def /b {a} def\na\n", ErrBadFormat},
                                                 {"/w w def\nw 1 8 m {next} image\n00", ErrBadFormat},
                                                 {"1 1 2 m {next} image\n00", ErrBadFormat},
                                                 {"1 1 24 m {next} image\n000000", ErrBadFormat},
                                                 {"2 1 4 m {next} false 3 colorimage\n000000", ErrBadFormat},
                                                 {"1 1 8 m {r} {g} {b} true 3 colorimage\n000000", ErrBadFormat},
                                                 {"1 1 8 m {next} false 4 colorimage\n01020304", ErrBadFormat},
                                                 {"1 1 8 m {next} false 2 colorimage\n0102", ErrBadFormat},
                                                 {"2 1 8 m {next} image\n00\n%%Trailer\n", ErrRead}};
    for (const auto& [text, status] : cases) EXPECT_EQ(LoadStatus(Program(text)), status) << text;
}

TEST(Eps, ABinaryHeaderLeadsToThePreview) {
    Bitmap picture = MakePicture(19, 11);
    const File tiff = Saved(picture, FmtTiff);
    const auto file = [&](int offset, size_t size) {
        // The last two of the six fields locate the TIFF, and the padding puts it at offset 99.
        return FileBuilder().Text("\xC5\xD0\xD3\xC6").U32({0, 0, 0, 0, offset, int(size)}).PadTo(99).Append(tiff);
    };
    WriteFileBytes("picture", file(99, tiff.size()));
    FileInfoRecord info;
    ASSERT_EQ(MV_FileInfo("picture", &info), StatusOk);
    EXPECT_EQ(std::tuple(+info.Format, info.Width, info.FileSize),
              std::tuple(+FmtEpsTiffPreview, 19, 99 + tiff.size()));
    EXPECT_EQ(Shown(file(99, tiff.size())), ImageOf(picture));
    EXPECT_EQ(LoadStatus(file(0, tiff.size())), ErrBadFormat);
    // The whole TIFF is still in the file, so it is the stated size that makes this load fail.
    EXPECT_NE(LoadStatus(file(99, tiff.size() / 2)), StatusOk);
}

}  // namespace
}  // namespace mivo::test
