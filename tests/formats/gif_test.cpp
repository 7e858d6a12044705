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
File Coded(const File& pixels, int rootBits = 8) {
    const int clear = 1 << rootBits;
    const int firstFree = clear + 2;
    std::map<std::pair<int, int>, int> strings;
    File bytes;
    int width = rootBits + 1;
    size_t bits = 0;
    const auto put = [&](int code) {
        bytes.resize((bits + width + 7) / 8);
        for (int i = 0; i < width; ++i, ++bits) bytes[bits / 8] |= (code >> i & 1) << bits % 8;
        if (width < 12 && firstFree + strings.size() >= 1u << width) ++width;
    };
    put(clear);
    int current = pixels[0];
    for (const int pixel : std::span(pixels).subspan(1)) {
        if (strings.contains({current, pixel})) {
            current = strings[{current, pixel}];
            continue;
        }
        put(current);
        if (const int next = firstFree + static_cast<int>(strings.size()); next < 4096) {
            strings[{current, pixel}] = next;
        } else {
            strings.clear();
            put(clear);
            width = rootBits + 1;
        }
        current = pixel;
    }
    put(current);
    put(clear + 1);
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

constexpr int kTransparent = 1;

// A graphic control extension: packed fields, a delay, the transparent index.
File Control(int fields, int index) {
    return FileBuilder().Text("!").U8({0xF9, 4, fields, 0, 0, index, 0});
}

// A picture two pixels wide and three high, its pixels in the order coded, after the blocks `before`. Entry i is
// (i, 100, 200) in the screen's table and (200, i, 50) in the image's, so that no entry 0 is black.
File TwoByThree(int screen, int image, const File& before, const File& pixels, int rootBits) {
    FileBuilder file;
    file.Text("GIF89a").U16({2, 3}).U8({screen, 0, 0});
    for (int i = 0; (screen & kTable) && i < 2 << (screen & 7); ++i) file.U8({i, 100, 200});
    file.Append(before).Text(",").U16({0, 0, 2, 3}).U8({image});
    for (int i = 0; (image & kTable) && i < 2 << (image & 7); ++i) file.U8({200, i, 50});
    return file.U8({rootBits}).Append(Coded(pixels, rootBits)).Text(";");
}

struct Decoded {
    int status;
    Image shown;
};

// Rows handed to a callback, at the file's size unless one is given.
Decoded Streamed(const char* name, int width = 0, int height = 0) {
    Bitmap record;
    record.Width = width;
    record.Height = height;
    RowCollector rows;
    const int status = MV_LoadGIFFile(name, &record, RowCollector::Collect, 8, &rows);
    return {status, rows.rows > 0 ? rows.Shown(record) : Image{}};
}

// Into a bitmap of the file's size: by the format's own loader, or by MV_LoadFile with these flags.
Decoded Stored(const char* name, unsigned flags = 0) {
    Bitmap bitmap;
    const int status =
        flags ? MV_LoadFile(name, &bitmap, 0, OrderRgb, flags | LoadFlagAllocate | LoadFlagStore, nullptr, nullptr)
              : MV_LoadGIFBitmap(name, &bitmap);
    return {status, status == StatusOk ? ImageOf(bitmap) : Image{}};
}

Image Doubled(const Image& image) {
    Image doubled = {image.width * 2, image.height * 2, {}};
    for (int y = 0; y < doubled.height; ++y) {
        for (int x = 0; x < doubled.width; ++x) doubled.pixels.push_back(image.At(x / 2, y / 2));
    }
    return doubled;
}

// A code past the next free one names no string yet: damage, which giftopnm and Pillow refuse too, after the rows
// before it. The next free code itself is the string being defined, the previous string and its first byte.
TEST(Gif, ACodePastTheNextFreeOneIsDamage) {
    // Two rows of 20 pixels on a table of 256 greys, coded a root a byte but for one code in the second row: first
    // there, where the loop over whole codes meets it, or last before the end code, where codes come one at a time.
    constexpr int kAcross = 20;
    const auto gif = [](bool last, int past) {
        const int next = kEnd + kAcross + (last ? kAcross - 2 : 0);
        FileBuilder codes;
        for (int x = 0; x < kAcross; ++x) codes.U8({5 * x % 16 + 1});
        if (!last) codes.U8({std::min(next + past, 255)});
        for (int x = 0; x < kAcross - 2; ++x) codes.U8({3 * x % 16 + 1});
        if (last) codes.U8({std::min(next + past, 255)});
        FileBuilder file;
        file.Text("GIF87a").U16({kAcross, 2}).U8({kTable | 7, 0, 0});
        for (int i = 0; i < 256; ++i) file.U8({i, i, i});
        file.Text(",").U16({0, 0, kAcross, 2}).U8({0, 7, static_cast<int>(codes.size()) + 1});
        return File(file.Append(codes).U8({kEnd, 0}).Text(";"));
    };
    for (const bool last : {false, true}) {
        WriteFileBytes("sound.gif", gif(last, 0));
        const std::string pnm = MustRun("giftopnm sound.gif");
        const Image shown = ParsePnm({pnm.begin(), pnm.end()});
        const Image firstRow = {kAcross, 1, {shown.pixels.begin(), shown.pixels.begin() + kAcross}};
        for (const int past : {0, 1, 255}) {
            SCOPED_TRACE(testing::Message() << (last ? "last, " : "first, ") << past << " past");
            const bool sound = past == 0;
            WriteFileBytes("in.gif", gif(last, past));
            EXPECT_EQ(RunTool("giftopnm in.gif").status == 0, sound);
            EXPECT_EQ(RunTool("python3 -c 'from PIL import Image; Image.open(\"in.gif\").load()'").status == 0, sound);
            const Decoded streamed = Streamed("in.gif");
            EXPECT_EQ(streamed.status, sound ? StatusOk : ErrBadCodeData);
            EXPECT_EQ(streamed.shown, sound ? shown : firstRow);
        }
    }
}

TEST(Gif, ATransparentPixelBeyondTheTableIsNoDamageAndShowsEntryZero) {
    // Pillow shows each file, its transparent pixels in entry 0 of the table in use, and tells which are transparent.
    const std::string pillow =
        "python3 -c 'import sys; from PIL import Image\n"
        "for f in sys.argv[1:]:\n"
        "    i = Image.open(f)\n"
        "    a = i.convert(\"RGBA\").getchannel(\"A\")\n"
        "    first = Image.new(\"RGB\", i.size, tuple((i.getpalette() or [0, 0, 0])[:3]))\n"
        "    Image.composite(i.convert(\"RGB\"), first, a).save(f + \".ppm\")\n"
        "    a.save(f + \".pgm\")' ";
    const File two = Control(kTransparent, 2);
    // The fifth pixel is the one beyond the table: at (0, 2), or at (0, 1) when interlaced.
    const struct {
        const char* what;
        int screen, image, rootBits;
        File before, pixels;
        int status;
    } cases[] = {
        {"one past the screen's table", kTable | 0, 0, 2, two, {0, 1, 1, 0, 2, 1}, StatusOk},
        {"one past the image's table", kTable | 1, kTable | 0, 2, two, {1, 0, 0, 1, 2, 0}, StatusOk},
        {"255 beside a table of 128", kTable | 6, 0, 8, Control(kTransparent, 255), {0, 1, 127, 5, 255, 1}, StatusOk},
        {"another index is transparent", kTable | 0, 0, 2, two, {0, 1, 1, 0, 3, 1}, ErrBadCodeData},
        {"the index is not marked transparent", kTable | 0, 0, 2, Control(0, 2), {0, 1, 1, 0, 2, 1}, ErrBadCodeData},
        // Without a table the colours are the values of the depth, here 1 bit, whose entry 0 both readers show black.
        {"no table", 0, 0, 2, two, {0, 0, 0, 0, 2, 0}, StatusOk},
        {"no table, another index is transparent", 0, 0, 2, two, {0, 0, 0, 0, 3, 0}, ErrBadCodeData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("plain.gif", TwoByThree(c.screen, c.image, c.before, c.pixels, c.rootBits));
        WriteFileBytes("interlaced.gif", TwoByThree(c.screen, c.image | kInterlaced, c.before, c.pixels, c.rootBits));
        MustRun(pillow + "plain.gif interlaced.gif");
        const Image plain = ParsePnm(ReadFileBytes("plain.gif.ppm"));
        const Image interlaced = ParsePnm(ReadFileBytes("interlaced.gif.ppm"));
        // Pillow too takes that pixel for the transparent one exactly when it is no damage.
        EXPECT_EQ(ParsePnm(ReadFileBytes("plain.gif.pgm")).At(0, 2) == RGB(0, 0, 0), c.status == StatusOk);

        const std::pair<Decoded, Image> decodes[] = {{Streamed("plain.gif"), plain},
                                                     {Streamed("plain.gif", 4, 6), Doubled(plain)},
                                                     {Stored("plain.gif"), plain},
                                                     {Stored("interlaced.gif"), interlaced},
                                                     {Stored("interlaced.gif", LoadFlagGifWhole), interlaced}};
        for (const auto& [decoded, shown] : decodes) {
            EXPECT_EQ(decoded.status, c.status);
            if (c.status == StatusOk) {
                EXPECT_EQ(decoded.shown, shown);
            }
        }
        // Damage comes after the rows before it.
        if (c.status != StatusOk) {
            EXPECT_EQ(decodes[0].first.shown, (Image{2, 2, {plain.pixels.begin(), plain.pixels.begin() + 4}}));
        }
    }
}

TEST(Gif, OnlyTheControlExtensionJustBeforeTheImageCountsAndAMalformedOneIsIgnored) {
    const File comment = FileBuilder().Text("!").U8({0xFE, 1, 'x', 0});
    const File plainText = FileBuilder().Text("!").U8({0x01, 12}).PadTo(15).U8({1, 'x', 0});
    const auto then = [](File first, const File& second) { return File(FileBuilder().Append(first).Append(second)); };
    const auto control = [](std::initializer_list<int> blocks) {
        return File(FileBuilder().Text("!").U8({0xF9}).U8(blocks));
    };
    // Its pixel (0, 2) is `value`, which shows as entry `entry` of the screen's table of two, or is damage.
    const struct {
        const char* what;
        File before;
        int value, entry;
    } cases[] = {
        {"other extensions between", then(Control(kTransparent, 2), comment), 2, 0},
        // Pillow and ImageMagick give the image this one too, but it governs the text that follows it (GIF89a, 23).
        {"a plain text extension takes it", then(Control(kTransparent, 2), plainText), 2, -1},
        {"the nearest of two", then(Control(kTransparent, 3), Control(kTransparent, 2)), 2, 0},
        {"the nearest of two names none", then(Control(kTransparent, 2), Control(0, 2)), 2, -1},
        {"transparency is ignored within the table", Control(kTransparent, 1), 1, 1},
        {"a longer block has its fields first", control({5, kTransparent, 0, 0, 2, 9, 0}), 2, 0},
        {"more blocks are skipped", control({4, kTransparent, 0, 0, 2, 1, 7, 0}), 2, 0},
        {"a shorter block names no index", control({3, kTransparent, 0, 0, 0}), 2, -1},
        {"and is no damage", control({3, kTransparent, 0, 0, 0}), 1, 1},
        {"nor is one without data", control({0}), 1, 1},
    };
    for (const auto& [what, before, value, entry] : cases) {
        SCOPED_TRACE(what);
        WriteFileBytes("in.gif", TwoByThree(kTable | 0, 0, before, {0, 1, 1, 0, static_cast<uint8_t>(value), 1}, 2));
        const Decoded streamed = Streamed("in.gif");
        EXPECT_EQ(streamed.status, entry < 0 ? ErrBadCodeData : StatusOk);
        if (entry >= 0 && streamed.status == StatusOk) {
            EXPECT_EQ(streamed.shown.At(0, 2), RGB(entry, 100, 200));
        }
    }

    // A file that ends inside the extension is short, wherever it ends.
    const File whole = TwoByThree(kTable | 0, 0, Control(kTransparent, 2), {0, 1, 1, 0, 2, 1}, 2);
    for (size_t size = 20; size < 27; ++size) {
        WriteFileBytes("in.gif", std::span(whole).first(size));
        EXPECT_EQ(Streamed("in.gif").status, ErrRead) << size;
    }
}

}  // namespace
}  // namespace mivo::test
