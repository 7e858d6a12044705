/*
 * Checks the comment slots that are written as TIFF tags and the reading of such tags from a file.
 * MV_SetComment fills a slot, MV_SaveMultiTIFBitmap adds a page with the slots' texts to book.tif,
 * and MV_ReadFileComment fetches a text from the page chosen by a PageOption. The slots outlive a
 * save and a test, so the fixture empties them afterwards.
 */
#include <gtest/gtest.h>

#include "support/resources.h"
#include "support/tools.h"
#include "tiff_files.h"

namespace mivo::test {
namespace {

class TiffComments : public testing::Test {
protected:
    void TearDown() override {
        for (int index = CmtArtist; index <= CmtSoftware; ++index) MV_SetComment(index, nullptr, 0);
    }

    // A null description empties the slot, so the new page gets none; otherwise the text of the
    // page before would be written again.
    static void Append(const char* description) {
        MV_SetComment(CmtDescription, description, description ? strlen(description) : 0);
        Bitmap picture = MakePicture(9, 9, {8});
        ASSERT_EQ(MV_SaveMultiTIFBitmap("book.tif", &picture, 8, TiffKindNone), StatusOk);
    }

    // Gives the text, or a negative status as digits, so one comparison serves both. The second
    // call shows that the length can be asked for without a buffer.
    static std::string Read(int index, int page = 1) {
        const PageOption option(page);
        char text[64] = {};
        const int length = MV_ReadFileComment("book.tif", index, text, sizeof text);
        EXPECT_EQ(MV_ReadFileComment("book.tif", index, nullptr, 0), length);
        return length < 0 ? std::to_string(length) : std::string(text, length);
    }
};

TEST_F(TiffComments, ASlotKeepsItsTextUntilItIsReplaced) {
    char text[] = "....";
    EXPECT_EQ(MV_SetComment(CmtDescription, "hello", 5), 5);
    // Two bytes are copied without a closing zero, yet the result is the full length, 5.
    EXPECT_EQ(MV_GetComment(CmtDescription, text, 2), 5);
    EXPECT_STREQ(text, "he..");
    // The given length comes back even for a null text, but the slot is empty afterwards.
    EXPECT_EQ(MV_SetComment(CmtDescription, nullptr, 7), 7);
    EXPECT_EQ(MV_GetComment(CmtDescription, nullptr, 4), 0);

    MV_SetComment(CmtMake, "old", 3);
    // A failed replacement loses the old text too.
    EXPECT_EQ(MV_SetComment(CmtMake, "new", UINT_MAX), ErrNoMemory);
    EXPECT_EQ(MV_GetComment(CmtMake, text, 4), 0);

    for (const unsigned index : {10u, UINT_MAX}) {
        EXPECT_EQ(MV_SetComment(index, "x", 1), ErrBadParameter);
        EXPECT_EQ(MV_GetComment(index, text, 4), ErrBadParameter);
        // The index is checked before the file, which does not exist here.
        EXPECT_EQ(MV_ReadFileComment("missing", index, text, 4), ErrBadParameter);
    }
}

TEST_F(TiffComments, EachSlotBecomesItsTagInEitherByteOrder) {
    // The order follows the slot numbers 0 to 9, because the loops below use the position as the
    // index.
    const std::string names[] = {"Artist", "Copyright", "DateTime",     "ImageDescription", "HostComputer",
                                 "Make",   "Model",     "DocumentName", "PageName",         "Software"};
    for (const std::string order : {"-L", "-B"}) {
        // tiffcp rewrites the first page in little or big endian order, and the page added to it
        // has to follow suit.
        MustRun("pgmramp -lr 9 9 | pamtotiff > first.tif && tiffcp " + order + " first.tif book.tif");
        // The size includes the closing zero, which therefore comes back in Read.
        for (int i = 0; i < 10; ++i) MV_SetComment(i, names[i].c_str(), names[i].size() + 1);
        Bitmap picture = MakePicture(9, 9, {4});
        ASSERT_EQ(MV_SaveMultiTIFBitmap("book.tif", &picture, 4, TiffKindNone), StatusOk);

        const RunResult listing = RunTool("tiffinfo -D book.tif");
        EXPECT_EQ(listing.errors, "");
        for (int i = 0; i < 10; ++i) {
            EXPECT_NE(listing.output.find(names[i] + ": " + names[i] + "\n"), std::string::npos) << names[i];
            EXPECT_EQ(Read(i, 2), names[i] + '\0');
        }
    }
}

TEST_F(TiffComments, AreReadFromThePageAskedFor) {
    Append("one");
    Append(nullptr);
    Append("three");
    EXPECT_EQ(Read(CmtDescription), "one");
    EXPECT_EQ(Read(CmtDescription, 2), "");
    // The book has three pages; asking for the fifth gives the last.
    EXPECT_EQ(Read(CmtDescription, 5), "three");

    // Even a short text lies outside its entry, padded to an even length.
    File file = ReadFileBytes("book.tif");
    TiffDirectory first(file);
    // The text follows the directory's four byte link. Its three bytes are padded to four, so the
    // resolution starts at link + 8.
    EXPECT_EQ(first.entries[kDescription].value, first.link + 4);
    EXPECT_EQ(first.entries[kXResolution].value, first.link + 8);

    char start[] = "...";
    EXPECT_EQ(MV_ReadFileComment("book.tif", CmtDescription, start, 1), 3);
    EXPECT_STREQ(start, "o..");

    // The first link now points past the end of the file, so page 2 cannot be reached. The
    // description starts two bytes before the end, too late for its three.
    SetNumberAt(file, first.link, 1 << 20);
    SetNumberAt(file, first.entries[kDescription].position + 8, file.size() - 2);
    WriteFileBytes("book.tif", file);
    EXPECT_EQ(Read(CmtDescription, 2), "-7");
    EXPECT_EQ(MV_ReadFileComment("book.tif", CmtDescription, start, 3), ErrRead);
}

TEST_F(TiffComments, OtherFilesHaveNone) {
    EXPECT_EQ(Read(CmtArtist), "-10");
    Bitmap picture = MakePicture(9, 9);
    // Compression 8, a header cut short and a resolution stored past the end all give an empty
    // text, not an error.
    const File deflated = HandMadeTiff({{kCompression, {8}}, {kDescription, {1}}}, {0, 0});
    File unreadable = HandMadeTiff({{kXResolution, {72, 1}}, {kDescription, {1}}}, {0, 0});
    SetNumberAt(unreadable, TiffDirectory(unreadable).entries[kXResolution].position + 8, 1 << 20);
    for (const File& file : {Saved(picture, FmtBmp), File{'I', 'I', 42, 0, 8}, deflated, unreadable}) {
        WriteFileBytes("book.tif", file);
        EXPECT_EQ(Read(CmtDescription), "");
    }
}

}  // namespace
}  // namespace mivo::test
