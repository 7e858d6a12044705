#include <gtest/gtest.h>

#include <map>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

constexpr int kTable = 0x80;
constexpr int kInterlaced = 0x40;

// Entry i of a table is blue i in the screen's, and red i in the image's.
FileBuilder Headers(int width, int height, int screen, int image, int rootBits) {
    FileBuilder file;
    file.Text("GIF87a").U16({1, 1}).U8({screen, 0, 0});
    for (int i = 0; (screen & kTable) && i < 2 << (screen & 7); ++i) file.U8({0, 0, i});
    file.Text("!").U8({0xFE, 2, ',', ';', 1, 0, 0}).Text(",").U16({7, 7, width, height}).U8({image});
    for (int i = 0; (image & kTable) && i < 2 << (image & 7); ++i) file.U8({i, 0, 0});
    return file.U8({rootBits});
}

// With roots of 7 bits, each code is a byte.
constexpr int kClear = 128;
constexpr int kEnd = 129;

// The textbook coder, in sub-blocks of 254 bytes.
File Coded(const File& pixels) {
    std::map<std::pair<int, int>, int> strings;
    File bytes;
    int width = 9;
    size_t bits = 0;
    const auto put = [&](int code) {
        bytes.resize((bits + width + 7) / 8);
        for (int i = 0; i < width; ++i, ++bits) bytes[bits / 8] |= (code >> i & 1) << bits % 8;
        if (width < 12 && 258 + strings.size() >= 1u << width) ++width;
    };
    put(256);
    int current = pixels[0];
    for (const int pixel : std::span(pixels).subspan(1)) {
        if (strings.contains({current, pixel})) {
            current = strings[{current, pixel}];
            continue;
        }
        put(current);
        if (const int next = 258 + static_cast<int>(strings.size()); next < 4096) {
            strings[{current, pixel}] = next;
        } else {
            strings.clear();
            put(256);
            width = 9;
        }
        current = pixel;
    }
    put(current);
    put(257);
    FileBuilder blocks;
    for (size_t at = 0; at < bytes.size(); at += 254) {
        const size_t size = std::min<size_t>(bytes.size() - at, 254);
        blocks.U8({static_cast<int>(size)}).Append(std::span(bytes).subspan(at, size));
    }
    return blocks.U8({0});
}

TEST(Gif, WritesItsHeadersAndCodesExactly) {
    // The end code just before and after the codes grow, and a table that fills up more than once.
    for (const int width : {1, 254, 255, 256, 20000}) {
        File pixels(width);
        for (int x = 0; x < width; ++x) pixels[x] = static_cast<uint8_t>(x < 256 ? x : 1u * x * x * x >> 13);
        Bitmap picture = RowPicture(8, pixels);
        ASSERT_EQ(MV_SaveGIFBitmap("out", &picture, 8), StatusOk);
        const File file = ReadFileBytes("out");
        FileBuilder expected;
        expected.Text("GIF89a").U16({width, 1}).U8({0xE7, 0, 0}).Append(std::span(file).subspan(13, 768));
        expected.Text(",").U16({0, 0, width, 1}).U8({7, 8}).Append(Coded(pixels)).Text(";");
        EXPECT_EQ(file, expected) << width;
        EXPECT_EQ(Shown(file), ImageOf(picture));
    }
}

TEST(Gif, AStoppedSaveStillEndsTheFile) {
    Bitmap picture = MakePicture(5, 5, {8});
    const auto stop = [](BitmapRecord*, unsigned char*, int row, int, void*) { return row == 2 ? 7 : 1; };
    EXPECT_EQ(MV_SaveFile("out", &picture, FmtGif, 8, 0, SaveFlagKeepPalette, stop, nullptr), 7);
    EXPECT_EQ(ReadFileBytes("out").back(), ';');
    EXPECT_EQ(LoadStatus(ReadFileBytes("out")), ErrRead);
}

TEST(Gif, TheTablesDecideDepthAndColours) {
    const struct {
        int screen, image, pixel, bits;
        COLORREF color;
    } cases[] = {{kTable | 0, 0, 1, 1, RGB(0, 0, 1)},
                 {kTable | 1, 0, 3, 4, RGB(0, 0, 3)},
                 {kTable | 4, 0, 31, 8, RGB(0, 0, 31)},
                 {kTable | 4, kTable | 0, 1, 8, RGB(1, 0, 0)},
                 {kTable | 0, kTable | 6, 99, 8, RGB(99, 0, 0)},
                 {0, 0, 99, 8, RGB(99, 99, 99)}};
    for (const auto& [screen, image, pixel, bits, color] : cases) {
        WriteFileBytes("in", Headers(1, 1, screen, image, 7).U8({1, pixel}));
        Bitmap bitmap;
        ASSERT_EQ(MV_LoadGIFBitmap("in", &bitmap), StatusOk);
        EXPECT_EQ(bitmap.BitsPerPixel, bits);
        EXPECT_EQ(ImageOf(bitmap).At(0, 0), color);
        EXPECT_EQ((bitmap.Flags & BmpFlagFilePalette) != 0, screen != 0);
    }
}

TEST(Gif, InterlacedRowsComePassByPassUnlessAskedForWhole) {
    WriteFileBytes("in", Headers(1, 3, kTable | 7, kInterlaced, 7).U8({3, 10, 12, 11}));
    for (const unsigned flags : {0, int{LoadFlagGifWhole}}) {
        Bitmap bitmap;
        RowCollector rows;
        ASSERT_EQ(MV_LoadFile("in", &bitmap, 0, OrderRgb, flags | LoadFlagAllocate | LoadFlagStore,
                              RowCollector::Collect, &rows),
                  StatusOk);
        EXPECT_EQ(rows.bytes, FileBuilder().U32({10, flags ? 11 : 12, flags ? 12 : 11}));
        EXPECT_EQ(StorageOf(bitmap), FileBuilder().U32({10, 11, 12}));
        EXPECT_EQ((bitmap.Flags & BmpFlagInterlaced) != 0, flags == 0);
    }

    int calls = 0;
    const auto two = [](BitmapRecord*, unsigned char*, int, void* count) { return ++*static_cast<int*>(count), 2; };
    Bitmap record;
    EXPECT_EQ(MV_LoadGIFFile("in", &record, two, 8, &calls), 2);
    EXPECT_EQ(calls, 3);
}

TEST(Gif, TellsDamageApart) {
    const auto codes = [](std::initializer_list<int> blocks, int rootBits = 7) {
        return File(Headers(3, 1, kTable | 7, 0, rootBits).U8(blocks));
    };
    const std::pair<File, int> cases[] = {{codes({1, 5, 1, kEnd + 1}), StatusOk},
                                          {codes({3, 5, kEnd, 5, 0}), ErrRead},
                                          {codes({2, 5, 5, 0, 1, 5}), ErrRead},
                                          {codes({4, kClear, kEnd + 1, 5, 5}), ErrBadCodeData},
                                          {codes({3, 0, 0, 0}, 12), ErrBadCodeData},
                                          // Three roots of 9 bits and the end code: values that no byte holds.
                                          {codes({5, 0, 0, 0, 0x40, 0x80, 0}, 9), ErrBadCodeData},
                                          {FileBuilder().Text("GIF89a").PadTo(13).Text(";").PadTo(40), ErrRead},
                                          {FileBuilder().Text("GIF89a"), ErrBadFormat}};
    for (const auto& [file, status] : cases) {
        WriteFileBytes("in", file);
        Bitmap record;
        RowCollector rows;
        EXPECT_EQ(MV_LoadGIFFile("in", &record, RowCollector::Collect, 8, &rows), status);
    }
}

TEST(Gif, AValueBeyondTheTableIsDamage) {
    // Two rows of two pixels on a screen of their size, coded a root a byte; the second row ends in `last`.
    const auto gif = [](int screen, int image, int last) {
        FileBuilder file;
        file.Text("GIF87a").U16({2, 2}).U8({screen, 0, 0});
        for (int i = 0; (screen & kTable) && i < 2 << (screen & 7); ++i) file.U8({i, i, i});
        file.Text(",").U16({0, 0, 2, 2}).U8({image});
        for (int i = 0; (image & kTable) && i < 2 << (image & 7); ++i) file.U8({i, 0, 0});
        return File(file.U8({7, 5, 0, 1, 1, last, kEnd, 0}).Text(";"));
    };
    const struct {
        int screen, image, last, status;
    } cases[] = {{kTable | 0, 0, 1, StatusOk},
                 {kTable | 0, 0, 37, ErrBadCodeData},
                 {kTable | 0, 0, 2, ErrBadCodeData},
                 // The image's own table is the one that counts, even if the screen's is larger.
                 {kTable | 4, kTable | 0, 2, ErrBadCodeData},
                 {kTable | 0, kTable | 5, 37, StatusOk},
                 // Without any table (which giftopnm does not read), every value of the depth is a grey.
                 {0, 0, 127, StatusOk}};
    for (const auto& [screen, image, last, status] : cases) {
        WriteFileBytes("in.gif", gif(screen, image, last));
        if (screen | image) {
            EXPECT_EQ(RunTool("giftopnm in.gif").status == 0, status == StatusOk) << last;
        }
        Bitmap record;
        RowCollector rows;
        EXPECT_EQ(MV_LoadGIFFile("in.gif", &record, RowCollector::Collect, 8, &rows), status) << last;
        EXPECT_EQ(rows.rows, status == StatusOk ? 2 : 1) << last;
        EXPECT_EQ(rows.Shown(record).At(1, 0), image ? RGB(1, 0, 0) : RGB(1, 1, 1)) << last;
    }
}

}  // namespace
}  // namespace mivo::test
