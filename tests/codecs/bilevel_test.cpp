/*
 * Checks the bilevel format from both sides: bits worked out by hand are compared with the model
 * and with what the library saves, and random, long-run and text pictures are then held against
 * the model. Small helpers turn rows of 0 and 1 into bitmaps or whole files and back, and one of
 * them saves, compares and loads again. Files made by hand cover what the writer does not produce
 * and the status expected for bad data. The remaining tests look at header flags, deeper bitmaps
 * and the calls that compress to and decompress from a named file. They share the name "picture",
 * and each writes that file before it reads it.
 */
#include <gtest/gtest.h>

#include <random>

#include "models.h"
#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

constexpr int kUsualFlags = 0x40;  // bottom-up, and 0 is black
constexpr RGBQUAD kBlack = {0, 0, 0};
constexpr RGBQUAD kWhite = {255, 255, 255};

// Spaces in `bits` are only for the eye. The stream is then filled up from the pattern 01000100
// and cut to whole bytes, so there are 1 to 8 bits of filling: 10 bits get 6 more, and 8 bits get
// a full extra byte.
File FileOf(size_t width, size_t height, int mode, Bits bits, int flags = kUsualFlags) {
    std::erase(bits, ' ');
    bits += "01000100";
    bits.resize(bits.size() / 8 * 8);
    FileBuilder file;
    file.Text("MIVO").U8({0, 1, 3}).U16({0, 2}).U8({3}).U32({0});
    return file.U16({static_cast<int>(width), static_cast<int>(height)})
        .U8({1, flags})
        .U16({mode})
        .Append(Packed(bits));
}

PixelRows Drawn(const std::vector<std::string>& lines) {
    PixelRows rows;
    for (const std::string& line : lines) {
        rows.emplace_back();
        for (const char pixel : line) rows.back().push_back(pixel == '1');
    }
    return rows;
}

// The bits after the last pixel are not to matter, so they are a pattern.
Bitmap BitmapOf(const PixelRows& rows, int view = ViewBottomUp, RGBQUAD zero = kBlack, RGBQUAD one = kWhite) {
    const RGBQUAD palette[] = {zero, one};
    Bitmap bitmap;
    MV_CreateBitmap(&bitmap, AllocTypeDefault, rows[0].size(), rows.size(), 1, OrderBgr, palette, view);
    Bits bits;
    for (int y = 0; y < bitmap.Height; ++y) {
        for (const uint8_t pixel : rows[y]) bits += pixel ? '1' : '0';
        bits += BitsOf(0x9E3779B9 * (y + 1), 8 * bitmap.BytesPerLine - bitmap.Width);
    }
    MV_PutBitmapRow(&bitmap, Packed(bits).data(), 0, bitmap.ImageSize);
    return bitmap;
}

// Row y is line y of the storage, whatever the view. The leftmost pixel is the highest bit: x = 10
// is found in byte 1, shifted right by 5.
PixelRows RowsOf(BitmapRecord& bitmap) {
    const Data storage = StorageOf(bitmap);
    PixelRows rows(bitmap.Height, PixelRow(bitmap.Width));
    for (int y = 0; y < bitmap.Height; ++y) {
        const uint8_t* row = &storage[y * bitmap.BytesPerLine];
        for (int x = 0; x < bitmap.Width; ++x) rows[y][x] = row[x / 8] >> (7 - x % 8) & 1;
    }
    return rows;
}

// After a failed load the result is empty, so that the caller's comparison fails as well instead
// of reading a bitmap that was not filled.
PixelRows Decoded(const File& file) {
    Bitmap bitmap;
    const int status = Load(file, bitmap);
    EXPECT_EQ(status, StatusOk);
    return status == StatusOk ? RowsOf(bitmap) : PixelRows{};
}

// Returns what a reader gets.
PixelRows ExpectAgreesWithModel(const PixelRows& rows, int mode) {
    SCOPED_TRACE(testing::Message() << rows[0].size() << " x " << rows.size() << " in mode " << mode);
    const BilevelCoding model = ModelBilevel(rows, mode);
    Bitmap bitmap = BitmapOf(rows);
    const File file = Saved(bitmap, FmtMivoBilevel, 1, mode);
    EXPECT_TRUE(file == FileOf(rows[0].size(), rows.size(), mode, model.bits));
    // Lossless files are held against the picture itself, so here an error shared by the model and
    // the library would still show. For the other modes the model's rows are the measure.
    EXPECT_TRUE(Decoded(file) == (mode == BilevelLossless ? rows : model.shown));
    return model.shown;
}

// The second case reads as follows: 1 is the escape of the pair tree, 1 1001 and 00 0100 are the
// halves 9 and 4, each behind an escape, and 1 000101 and 1 001000 are the runs 5 and 8. The 4 is
// the row's open end, written because the picture is over. Each case is checked against the
// library directly and then through the model, so the model is tested too.
TEST(Bilevel, CodesStreamsWorkedOutByHand) {
    const std::string blank(24, '1');
    const struct {
        std::vector<std::string> rows;
        int mode;
        Bits bits;  // a new pair is an escape and its two halves; data follow
    } cases[] = {
        {{"1"}, 0, "1 1 0100 01"},                                             // a zero, paired with another
        {{"11111000000001111111"}, 0, "1 1 1001 00 0100  1 000101 1 001000"},  // runs of 5 and 8, an open end
        {{"11110000", "11111000"}, 0, "1 1 1000 00 0011  1 00 0100 001"},      // right 1 is carried
        {std::vector<std::string>(30, "1"), 0, "1 1 1011 00 0100  1 011110"},  // 30 zeros
        {std::vector<std::string>(64, "1"), 0, "1 1 1011 00 0100  1 111111"},  // 63, and one by itself
        {{Bits(600, '1') + Bits(9, '0')}, 0, "1 1 1001 00 0100  1 111000 1 10010 1 000001  1 000000"},
        {{blank, blank}, 2, "1  1 1 0100 01"},                     // the first row is left out
        {{"11111100"}, 1, "1 1 1001 00 0100  1 000110 1 000000"},  // left 2 would be carried
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const PixelRows rows = Drawn(c.rows);
        Bitmap bitmap = BitmapOf(rows);
        EXPECT_EQ(Saved(bitmap, FmtMivoBilevel, 1, c.mode), FileOf(rows[0].size(), rows.size(), c.mode, c.bits));
        EXPECT_EQ(ExpectAgreesWithModel(rows, c.mode), rows);
    }
}

TEST(Bilevel, LossyModesChangePixelsAsWorkedOutByHand) {
    // Every row is widened to 48 columns, where Clean reaches only columns 19 to 28. With 8
    // columns on the left, the drawn part lies outside that range, and the changes seen come from
    // the coding of the row itself. A line and its left margin must fit into 48 together.
    const auto padded = [](std::vector<std::string> lines, size_t left, char colour) {
        for (std::string& line : lines) line = Bits(left, colour) + line + Bits(48 - left - line.size(), colour);
        return Drawn(lines);
    };
    const struct {
        std::vector<std::string> rows, shown;
        size_t left;
        char around;
        int mode;
    } cases[] = {
        {{"111", "111", "1111", "111"}, {"111", "111", "111", "111"}, 18, '0', 1},  // a spur at column 21
        {{"1110", "1111", "1110"}, {"1110", "1111", "1110"}, 8, '0', 1},            // but not in the margin
        {{"000", "110", "111"}, {"000", "110", "111"}, 8, '1', 1},                  // the end of a stroke stays
        {{"01100", "11100"}, {"11100", "11100"}, 8, '1', 1},                        // a speck goes
        {{"01100", "01100"}, {"01100", "01100"}, 8, '1', 1},                        // unless it goes on below
        {{"0", "1"}, {"0", "1"}, 8, '1', 1},                                        // or is all that the row has
        {{"00000000", "11110000"}, {"00000000", "11100000"}, 8, '1', 1},            // right 4 becomes right 3
        // The third row is made up from its neighbours, and is not what it was.
        {{"11111111", "00000011", "11111111", "11000000"}, {"11111111", "00000011", "10000001", "11000000"}, 8, '1', 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExpectAgreesWithModel(padded(c.rows, c.left, c.around), c.mode), padded(c.shown, c.left, c.around))
            << "case " << &c - cases;
    }
}

// Each row is the one above with a few spans painted over it; now and then a row starts afresh.
PixelRows Scribble(int width, int height, unsigned spans, unsigned longest, std::mt19937& random) {
    PixelRows rows;
    PixelRow row(width, 1);
    for (int y = 0; y < height; ++y) {
        // About one row in 24 is wiped to a single colour, which is 1 three times out of four. All
        // other rows keep what the rows above have gathered.
        if (random() % 24 == 0) row.assign(width, random() % 4 != 0);
        for (unsigned left = random() % (spans + 1); left > 0; --left) {
            const int x = random() % width;
            const int length = std::min<int>(1 + random() % longest, width - x);
            std::fill_n(row.begin() + x, length, random() % 2);
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(Bilevel, AgreesWithTheModelOnManyPictures) {
    std::mt19937 random(26);
    for (int round = 0; round < 400 && !HasFailure(); ++round) {
        // The first 150 rounds go through the widths 1 to 50 three times, which covers rows too
        // narrow for cleaning or leaving out; later rounds take 20 to 149. The seed is fixed, so a
        // failing round comes back in the next run.
        const int width = round < 150 ? 1 + round % 50 : 20 + random() % 130;
        const unsigned spans = 1 << random() % 7;
        const unsigned longest = 1 << random() % 6;
        const PixelRows rows = Scribble(width, 1 + random() % 24, spans, longest, random);
        PixelRows shown[4];
        for (int mode = 0; mode < 4; ++mode) shown[mode] = ExpectAgreesWithModel(rows, mode);
        // The two thinning modes are to show the same picture and may differ only in their bits.
        EXPECT_EQ(shown[BilevelThinned], shown[BilevelThinnest]);
    }
}

TEST(Bilevel, AgreesWithTheModelOnLongRunsAndText) {
    std::mt19937 random(27);
    const std::string pnm = MustRun("pbmtext 'Sphinx of black quartz, judge my vow' | pamenlarge 3");
    Bitmap text = FromImage(ParsePnm({pnm.begin(), pnm.end()}), {1});
    for (int mode = 0; mode < 4; ++mode) {
        ExpectAgreesWithModel(RowsOf(text), mode);
        // Spans of up to 1500 pixels take runs into the third tier, which starts at 512.
        ExpectAgreesWithModel(Scribble(3000, 20, 4, 1500, random), mode);
    }
    // Repeated rows of 2 to 71 changes bring the counter of zeros to every value, with the row's end open.
    for (int width = 3; width < 73; ++width) {
        PixelRow row(width, 1);
        for (int x = 1; x < width; x += 2) row[x] = 0;
        // In a repeated row each change is a zero, and so is the open end once the next row
        // begins. With 2 + 140 / width rows that makes at least 140 zeros, which fills the counter
        // of 63 twice.
        ExpectAgreesWithModel(PixelRows(2 + 140 / width, row), BilevelLossless);
    }
}

// A row that is one carried code leaves the next pair's flag to wait together with its own.
TEST(Bilevel, TwoFlagsCanWaitForOnePair) {
    for (const int step : {1, 2, 3}) {
        PixelRows rows(16, PixelRow(60, 1));
        // Rows come in equal pairs, and the edge moves by `step` from pair to pair. That is at
        // most 3 columns, fewer than the 4 that LeftOut compares, so the first row of every pair
        // can be left out and the second is a single code to the right.
        for (int y = 0; y < 16; ++y) std::fill(rows[y].begin() + 10 + y / 2 * step, rows[y].end(), 0);
        ExpectAgreesWithModel(rows, BilevelThinnest);
    }
}

TEST(Bilevel, NoiseComesBackAfterTheTreesAreRescaled) {
    std::mt19937 random(28);
    Bitmap bitmap;
    ASSERT_EQ(MV_CreateBitmap(&bitmap, AllocTypeDefault, 2048, 1024, 1, OrderBgr, nullptr, ViewTopDown), StatusOk);
    Data noise(bitmap.ImageSize);
    // A row of 2048 pixels fills 256 whole bytes, so each bit of the noise is a pixel and the
    // storage can be compared as it stands.
    for (uint8_t& byte : noise) byte = random();
    MV_PutBitmapRow(&bitmap, noise.data(), 0, noise.size());
    Bitmap loaded;
    ASSERT_EQ(Load(Saved(bitmap, FmtMivoBilevel), loaded), StatusOk);
    EXPECT_TRUE(StorageOf(loaded) == noise);
}

// 33279 is 64 * 512 + 511, the longest run that the three tiers can carry, as the highest symbol
// is 64; 33280 would need 65. A row of 65535 ones has no change and so needs no run. Width and
// height are 16-bit fields in the file, which rules out 65536 for either.
TEST(Bilevel, RefusesWhatItCannotHoldBeforeTouchingTheFile) {
    const auto run = [](size_t width, size_t length) {
        PixelRow row(width, 0);
        std::fill_n(row.begin(), length, 1);
        return PixelRows{row};
    };
    const struct {
        PixelRows rows;
        int mode, status;
    } cases[] = {
        {run(65535, 33279), 0, StatusOk},  // the run of zeros is "the rest of the row"
        {run(65535, 33280), 0, ErrBadImageSize}, {run(65535, 65535), 1, StatusOk},
        {run(65536, 0), 0, ErrBadImageSize},     {PixelRows(65536, {0}), 0, ErrBadImageSize},
        {run(8, 3), 4, ErrBadParameter},         {run(8, 3), -1, ErrBadParameter},
    };
    const File before = {1, 2, 3};
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        // The file has content beforehand, so that a refused save can be seen to have left it
        // alone.
        WriteFileBytes("picture", before);
        Bitmap bitmap = BitmapOf(c.rows);
        EXPECT_EQ(MV_SaveBitmap("picture", &bitmap, FmtMivoBilevel, 1, c.mode), c.status);
        const File after = ReadFileBytes("picture");
        EXPECT_TRUE(c.status == StatusOk ? Decoded(after) == c.rows : after == before);
    }
}

TEST(Bilevel, ReadsWhatItNeverWrites) {
    // Flags below 64 narrow the literal of the top tier.
    EXPECT_EQ(Decoded(FileOf(514, 1, 0, "1 1 1001 00 0100  1 100000 1 10000 1 001  1 000000", 0)),
              Drawn({Bits(512, '1') + "00"}));
    // Left 4 stops at a0, in a row too narrow for more than the plainest rebuilding.
    EXPECT_EQ(Decoded(FileOf(2, 1, 0, "1 1 1000 00 0100")), Drawn({"00"}));
    // The leading 1 is the flag for a row left out, which the model never sets below a width of
    // 20. The coded row has a run of 1 and then the rest, 10. Both columns lie in the margin of
    // Rebuilt, where only a 0 above and below gives a 0, so the row before it is 11.
    EXPECT_EQ(Decoded(FileOf(2, 2, 2, "1  1 1 1001 00 0100  1 000001 1 000000")), Drawn({"11", "10"}));
}

// A fresh tree already holds its highest symbol under the single bit 0. That is how a stream can
// name the pair 188, which is 16 * 11 + 12, or a half of 64, though neither is made of codes that
// exist.
TEST(Bilevel, BadDataAreErrors) {
    const std::pair<File, int> cases[] = {
        {FileOf(8, 2, 0, "1 1 1100 01"), StatusFailed},                     // code 12
        {FileOf(8, 2, 0, "0  1 000001"), StatusFailed},                     // the pair 188: a count, and 12
        {FileOf(8, 2, 0, "1 0 0"), StatusFailed},                           // halves of 64
        {FileOf(8, 2, 0, "1 1 1011 00 0100  1 000000"), ErrRead},           // a count of 0
        {FileOf(8, 1, 0, "1 1 1001 00 0100  1 000101 1 000100"), ErrRead},  // runs beyond the row
        {FileOf(8, 2, 0, "1 1 0100 00 0100"), ErrRead},                     // an escape for a known symbol
        {FileOf(8, 900, 0, "1 1 1001 00 0100  1 000101"), ErrRead},         // the end of the file
        {FileOf(8, 1, 4, "1 1 0100 01"), ErrBadFormat},
        {FileOf(0, 1, 0, "1 1 0100 01"), ErrBadImageSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Bitmap loaded;
        EXPECT_EQ(Load(c.first, loaded), c.second);
        WriteFileBytes("picture", c.first);
        // Reading the same bytes by file name must end with the same status as the general loader.
        EXPECT_EQ(MV_DecompressBitmap1Bit("picture", &loaded), c.second);
    }
}

// In the flags written, 0x20 goes with the top-down view, and 0x01 is set when entry 0 is not the
// darker of the two colours. Two equal entries count as not darker, hence 0x41 for white and
// white.
TEST(Bilevel, TheHeaderTellsRowOrderAndPalette) {
    const struct {
        int view;
        RGBQUAD zero, one;
        int flags;
    } written[] = {
        {ViewBottomUp, kBlack, kWhite, 0x40},          {ViewTopDown, kWhite, kBlack, 0x61},
        {ViewBottomUp, {200, 220, 240}, kBlack, 0x41}, {ViewTopDown, {0, 0, 255}, kWhite, 0x60},
        {ViewBottomUp, kWhite, kWhite, 0x41},
    };
    for (const auto& c : written) {
        Bitmap bitmap = BitmapOf({{1}}, c.view, c.zero, c.one);
        EXPECT_EQ(Saved(bitmap, FmtMivoBilevel), FileOf(1, 1, 0, "1 1 0100 01", c.flags));
    }

    for (const auto& [flags, view, one] :
         {std::tuple(0x10, ViewBottomUp, 0xFFFFFF), {0x38, ViewTopDown, 0}, {0xA2, ViewTopDown, 0}}) {
        const File file = FileOf(33, 2, 0, "1 1 0100 01", flags);
        FileInfoRecord info;
        ASSERT_EQ(MV_FileInfoMemory(file.data(), &info, file.size()), StatusOk);
        // A row of 33 pixels needs 5 bytes and is rounded up to 8, so two rows take 16.
        EXPECT_EQ(std::tuple(info.ViewPerspective, info.ImageBytes, info.ColourOrder), std::tuple(view, 16, OrderRgb));
        EXPECT_STREQ(info.Compression, "MIVO Proprietary");
        EXPECT_EQ(Shown(file).At(0, 0), one);
    }
}

TEST(Bilevel, AnyDepthIsSavedAtOneBit) {
    Bitmap picture = MakePicture(40, 9, {1});
    const Image image = ImageOf(picture);
    for (const int bits : {4, 8, 24}) {
        Bitmap deep = FromImage(image, {bits});
        EXPECT_EQ(Shown(Saved(deep, FmtMivoBilevel)), image) << bits;
    }
}

TEST(Bilevel1Bit, CompressesAndDecompressesInAnyStorage) {
    unsigned seed = 0;
    for (const int format : {FmtMivoBilevel, FmtTiffCcittMh, FmtTiffFaxG4}) {
        for (const int view : {ViewBottomUp, ViewTopDown}) {
            Bitmap picture = MakePicture(45, 12, {.bits = 1, .view = view}, ++seed);
            ASSERT_EQ(MV_CompressBitmap1Bit(&picture, "picture", format), StatusOk);
            Bitmap fresh;
            ASSERT_EQ(MV_DecompressBitmap1Bit("picture", &fresh), StatusOk);
            EXPECT_EQ(ImageOf(fresh), ImageOf(picture));
            if (format != FmtMivoBilevel) continue;
            // The target already holds another picture of the same size, in disk storage, and all
            // of it has to be replaced.
            Bitmap used = FromImage(Gradients(45, 12), {.bits = 1, .memoryType = AllocTypeDisk});
            ASSERT_EQ(MV_DecompressBitmap1Bit("picture", &used), StatusOk);
            EXPECT_EQ(ImageOf(used), ImageOf(picture));
        }
    }
}

TEST(Bilevel1Bit, ALaterPageIsAppended) {
    Bitmap first = MakePicture(20, 5, {1});
    Bitmap second = MakePicture(30, 7, {1});
    ASSERT_EQ(MV_CompressBitmap1Bit(&first, "picture", FmtTiffFaxG4), StatusOk);
    {
        // While `page` lives, saving and reading both mean page 2. Past the end of the block the
        // same file shows the first picture again, so the second save did not replace it.
        const PageOption page(2);
        ASSERT_EQ(MV_CompressBitmap1Bit(&second, "picture", FmtTiffFaxG4), StatusOk);
        EXPECT_EQ(Shown(ReadFileBytes("picture")), ImageOf(second));
    }
    EXPECT_EQ(Shown(ReadFileBytes("picture")), ImageOf(first));
}

TEST(Bilevel1Bit, AnAllocatedBitmapKeepsItsSize) {
    std::mt19937 random(29);
    PixelRows rows = Scribble(70, 9, 8, 9, random);
    Bitmap picture = BitmapOf(rows);
    ASSERT_EQ(MV_CompressBitmap1Bit(&picture, "picture", FmtMivoBilevel), StatusOk);
    for (const auto& [width, height] : {std::pair(70, 4), {70, 400}, {3, 9}, {500, 2}}) {
        Bitmap target = MakePicture(width, height, {1});
        const int status = MV_DecompressBitmap1Bit("picture", &target);
        EXPECT_EQ(std::pair(target.Width, target.Height), std::pair(width, height));
        // For other widths only the size is checked, and the status is left open. The file has 9
        // rows: a target of 4 rows is filled and succeeds, while one of 400 reports an error and
        // yet holds all 9 rows.
        if (width != 70) continue;
        EXPECT_EQ(status == StatusOk, height <= 9);
        EXPECT_TRUE(std::equal(rows.begin(), rows.begin() + std::min(height, 9), RowsOf(target).begin()));
    }
    Bitmap deep = MakePicture(70, 9, {8});
    EXPECT_EQ(MV_DecompressBitmap1Bit("picture", &deep), ErrBitsPerPixel);
}

TEST(Bilevel1Bit, RefusesOtherFiles) {
    Bitmap loaded;
    EXPECT_EQ(MV_DecompressBitmap1Bit("missing", &loaded), ErrBadFormat);
    // Both files are readable pictures of another format. The one with 8 bits is refused for its
    // depth, the one with 1 bit with the general failure.
    for (const auto& [bits, status] : {std::pair(1, StatusFailed), {8, ErrBitsPerPixel}}) {
        Bitmap picture = MakePicture(8, 8, {bits});
        WriteFileBytes("picture", Saved(picture, FmtBmp));
        EXPECT_EQ(MV_DecompressBitmap1Bit("picture", &loaded), status);
    }
}

}  // namespace
}  // namespace mivo::test
