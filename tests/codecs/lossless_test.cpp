/*
 * Checks the lossless coder against the models: a stream must equal the header followed by the
 * modelled code, and must decode to the rows it came from. Compress and Decompress drive the
 * library through StreamEnd, while rows per call and buffer size vary, because neither may change
 * the result. The data calls take no handle, so a start must come before them, and the fixture
 * closes both directions after each test. Further tests cover callback timing, user bytes,
 * refusals, failed allocations, impossible codes and file headers.
 */
#include <gtest/gtest.h>

#include <random>

#include "models.h"
#include "support/format_cases.h"
#include "support/resources.h"
#include "support/stream_end.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

class Lossless : public testing::Test {
    void TearDown() override {
        MV_EndCompressData();
        MV_EndDecompressData();
    }
};

// Makes 28 bytes: the mark and six 32-bit fields. A userLength above 0 announces that many bytes,
// which the caller must append.
FileBuilder Header(int width, int height, int bits, int userLength = 0, int order = OrderBgr) {
    return FileBuilder().Text("MVNL").U32({width, height, bits, userLength, 0, order});
}

// Each call gets a block of just its own rows, so that the sanitizer sees any access beyond them.
Data Compress(BitmapRecord bitmap, const Data& rows, size_t rowsPerCall, size_t bufferSize) {
    const size_t step = rows.size() / bitmap.Height * rowsPerCall;
    StreamEnd end(bufferSize);
    EXPECT_EQ(end.StartCompress(bitmap, step), StatusOk);
    for (size_t at = 0; at < rows.size(); at += step) {
        const Data some(rows.begin() + at, rows.begin() + std::min(at + step, rows.size()));
        EXPECT_EQ(MV_CompressData(some.data()), StatusOk);
    }
    // No end call comes before this, so the call with the last row must have flushed the stream.
    return end.stream;
}

// The bitmap is a copy, so a colour order taken from the header does not reach the caller. The
// last block is cut to the rows that are left.
Data Decompress(BitmapRecord bitmap, const Data& stream, size_t rowsPerCall, size_t bufferSize) {
    const size_t rowSize = bitmap.Width * bitmap.BitsPerPixel / 8;
    StreamEnd end(bufferSize, stream);
    end.beyond = 37 * stream.size();
    EXPECT_EQ(end.StartDecompress(bitmap, rowSize * rowsPerCall), StatusOk);
    Data rows;
    for (size_t y = 0; y < bitmap.Height; y += rowsPerCall) {
        Data some(rowSize * std::min(rowsPerCall, bitmap.Height - y));
        EXPECT_EQ(MV_DecompressData(some.data()), StatusOk);
        rows.insert(rows.end(), some.begin(), some.end());
    }
    return rows;
}

TEST_F(Lossless, CodesBlocksWorkedOutByHand) {
    // Order 0, parameter 0, and a single 1 for each of the 64 zero residuals.
    const Bits zeroBlock = "100 1" + Bits(64, '1');
    Data stepAfterBlock(64, 3);
    stepAfterBlock.push_back(6);
    // The strings give the shift if it changes, then order, parameter and residuals. For 200, 0100
    // announces a shift and 111 is 3, which leaves 25; 100 is order 0 and 000001 is parameter 5;
    // 25 folds to 50, written as 01 and 10010.
    const std::pair<Data, Bits> cases[] = {
        {{0}, "0100 00100  100 1  1"},              // shift 8
        {{200}, "0100 111  100 000001  01 10010"},  // shift 3 leaves 25
        {{201}, "100 0000001  01 101101"},          // counts as -55
        {{1, 2, 3, 4}, "110 1  001 1 1 1"},         // order 2 leaves 1 0 0 0
        {{1, 3, 6, 10, 15}, "111 1  001 1 1 1 1"},  // order 3
        {Data(128, 0), "0100 00100" + zeroBlock + zeroBlock},
        // The carry of 3 is not rescaled to the new shift, so 6 >> 1 differs from it by 0.
        {stepAfterBlock, "101 1  0000001" + Bits(63, '1') + "0100 101  101 1  1"},
    };
    for (const auto& [bytes, bits] : cases) {
        SCOPED_TRACE(bits);
        EXPECT_EQ(ModelBlocks(bytes), Packed(bits));
        const int width = static_cast<int>(bytes.size());
        // Row 0 is laid out from right to left, so the picture holds the bytes reversed.
        const Data row(bytes.rbegin(), bytes.rend());
        const Data stream = Header(width, 1, 8).Append(ModelLzari(Packed(bits)));
        EXPECT_EQ(Compress(StreamRows(width, 1, 8), row, 1, 64), stream);
        EXPECT_EQ(Decompress(StreamRows(width, 1, 8), stream, 1, 64), row);
    }
    EXPECT_EQ(ModelLayout({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2, 3),
              (Data{4, 1, 7, 10, 5, 2, 8, 11, 6, 3, 9, 12}));
}

// Stretches that are flat, sloping, curved or noisy, with low bits cleared here and there, and lone spikes.
Data Samples(size_t size, std::mt19937& random) {
    Data bytes;
    while (bytes.size() < size) {
        const unsigned kind = random() % 6;
        const unsigned mask = random() % 3 == 0 ? 0xFF << random() % 9 : 0xFF;
        const unsigned slope = random() % 4;
        for (unsigned i = 0, length = random() % 700; i < length; ++i) {
            // All six are worked out for each byte, so random() is drawn from twice here whatever
            // the kind.
            const unsigned values[] = {slope,
                                       i * slope,
                                       i * i / 7,
                                       unsigned(random()),
                                       i / 9 + unsigned(random() % 5),
                                       i % 61 == 0 ? 128u : 1u};
            bytes.push_back(values[kind] & mask);
        }
    }
    bytes.resize(size);
    return bytes;
}

TEST_F(Lossless, AgreesWithTheModelHoweverTheRowsAreFed) {
    std::mt19937 random(5);
    // Heights that are no multiple of eight give a short last group of rows.
    std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 70}, {64, 8}, {5, 13}, {8, 16}, {3, 17}, {230, 130}};
    while (sizes.size() < 24) sizes.emplace_back(1 + sizes.size() * 37 % 90, 1 + random() % 27);
    for (const auto& [width, height] : sizes) {
        for (const int bits : {8, 24}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height << " x " << bits);
            const BitmapRecord bitmap = StreamRows(width, height, bits);
            const Data rows = Samples(width * height * bits / 8, random);
            const Data coded = ModelLzari(ModelBlocks(ModelLayout(rows, width, bits / 8)));
            const Data stream = Header(width, height, bits).Append(coded);
            const size_t rowsPerCall = 1 + random() % 11;
            const size_t bufferSize = 1 << random() % 10;
            EXPECT_TRUE(Compress(bitmap, rows, rowsPerCall, bufferSize) == stream);
            // Decoding is cut up differently from coding, yet within the same ranges: 1 to 11 rows
            // and 1 to 512 bytes. After 3 rows and 64 bytes for coding come 9 rows and 449 bytes.
            EXPECT_TRUE(Decompress(bitmap, stream, 12 - rowsPerCall, 513 - bufferSize) == rows);
        }
    }
}

// Rows of a picture as the stream takes them: grey values, or blue, green and red.
Data RowsOf(const Image& image, int bits) {
    Data rows;
    for (const COLORREF pixel : image.pixels) {
        if (bits == 8) {
            // Green serves as the grey value, which holds for the black and white pictures used
            // here.
            rows.push_back(GetGValue(pixel));
        } else {
            rows.insert(rows.end(), {GetBValue(pixel), GetGValue(pixel), GetRValue(pixel)});
        }
    }
    return rows;
}

// Long runs of one value: matches of the whole look-ahead at distance 1, and blocks that lose all their bits.
TEST_F(Lossless, AgreesWithTheModelOnBlankPagesAndText) {
    const std::string pnm = MustRun("pbmtext 'Sphinx of black quartz, judge my vow' | pamenlarge 2");
    const Image text = ParsePnm({pnm.begin(), pnm.end()});
    const auto blank = [](int width, int height, COLORREF color) {
        return Image{width, height, std::vector(size_t(width) * height, color)};
    };
    const Image pictures[] = {text, blank(301, 90, RGB(255, 255, 255)), blank(64, 40, RGB(0, 0, 0))};
    for (const Image& image : pictures) {
        for (const int bits : {8, 24}) {
            SCOPED_TRACE(testing::Message() << image.width << " x " << image.height << " x " << bits);
            const BitmapRecord bitmap = StreamRows(image.width, image.height, bits);
            const Data rows = RowsOf(image, bits);
            const Data stream = Header(image.width, image.height, bits)
                                    .Append(ModelLzari(ModelBlocks(ModelLayout(rows, image.width, bits / 8))));
            EXPECT_TRUE(Compress(bitmap, rows, 7, 100) == stream);
            EXPECT_TRUE(Decompress(bitmap, stream, 5, 64) == rows);
        }
    }
}

TEST_F(Lossless, CallsBackOnlyWhenItMust) {
    BitmapRecord bitmap = StreamRows(1, 1, 8);
    uint8_t pixel = 0;
    // The header fills two buffers of 14. The first goes out at the start and the second once the
    // pixel brings more; the remaining 3 bytes follow in the same call, because the picture is
    // then complete.
    StreamEnd end(14);
    ASSERT_EQ(end.StartCompress(bitmap, 1), StatusOk);
    EXPECT_EQ(end.calls, std::vector<unsigned>{14});  // a full buffer waits for the next byte
    // The second call is past the last row: it succeeds but writes nothing.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(MV_CompressData(&pixel), StatusOk);
        EXPECT_EQ(end.calls, (std::vector<unsigned>{14, 14, 3}));
    }

    ASSERT_EQ(end.StartDecompress(bitmap, 1), StatusOk);
    EXPECT_EQ(end.taken, 28);
    // The first pixel needs a third buffer. The call after it succeeds too, but reads no more and
    // leaves the pixel at 9.
    for (const int expected : {0, 9}) {
        pixel = 9;
        EXPECT_EQ(MV_DecompressData(&pixel), StatusOk);
        EXPECT_EQ(pixel, expected);
        EXPECT_EQ(end.taken, 42);
    }
}

TEST_F(Lossless, CarriesUserBytesAndColourOrder) {
    const Data row = {1, 2, 3};
    // A negative length is stored in the header as it is, but no bytes follow.
    for (const int length : {5, 0, -3}) {
        BitmapRecord bitmap = StreamRows(1, 1, 24);
        bitmap.ColourOrder = OrderRgb;
        StreamEnd end(4);
        ASSERT_EQ(end.StartCompress(bitmap, 3, length, "hello"), StatusOk);
        ASSERT_EQ(MV_CompressData(row.data()), StatusOk);
        FileBuilder expected = Header(1, 1, 24, length, OrderRgb).Text(length > 0 ? "hello" : "");
        EXPECT_EQ(end.stream, Data(expected.Append(ModelLzari(ModelBlocks(row)))));

        char user[] = "-------";
        int reported = 99;
        // Differs from the header, so the check below shows that the start replaced it.
        bitmap.ColourOrder = OrderBgr;
        ASSERT_EQ(end.StartDecompress(bitmap, 3, &reported, user), StatusOk);
        EXPECT_EQ(reported, length);
        // The dashes that remain show that five bytes are written and no terminator.
        EXPECT_STREQ(user, length > 0 ? "hello--" : "-------");
        EXPECT_EQ(bitmap.ColourOrder, OrderRgb);
        EXPECT_EQ(Decompress(bitmap, end.stream, 1, 4), row);  // skipping them
    }
}

TEST_F(Lossless, RefusesBadStarts) {
    // Each case sets a picture against a header of 4 x 2 at 24 bits. Its rows take 12 bytes, so 13
    // bytes per call is refused, and so is 0. INT_MAX / 3 pixels take exactly INT_MAX - 1 bytes,
    // so that case passes the parameter checks and fails on memory instead. A mismatch with the
    // header is a read error, which compressing does not meet.
    const struct {
        int width, height, bits;
        unsigned bytesPerCall, bufferSize;
        int compress, decompress;
    } cases[] = {
        {4, 2, 24, 13, 8, ErrBadParameter, ErrBadParameter},
        {4, 2, 24, 0, 8, ErrBadParameter, ErrBadParameter},
        {4, 2, 24, 12, 0, ErrBadParameter, ErrBadParameter},
        {0, 2, 24, 12, 8, ErrBadParameter, ErrBadParameter},
        {4, -2, 24, 12, 8, ErrBadParameter, ErrBadParameter},
        {INT_MAX / 3, 9, 24, INT_MAX - 1, 8, ErrNoMemory, ErrNoMemory},
        {4, 2, 1, 13, 8, ErrBitsPerPixel, ErrRead},
        {4, 2, 32, 16, 8, ErrBitsPerPixel, ErrRead},
        {4, 2, 8, 12, 8, StatusOk, ErrRead},
        {2, 2, 24, 12, 8, StatusOk, ErrRead},
        {4, 3, 24, 12, 8, StatusOk, ErrRead},
        {4, 2, 24, 12, 8, StatusOk, StatusOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        BitmapRecord bitmap = StreamRows(c.width, c.height, c.bits);
        StreamEnd end(c.bufferSize, Header(4, 2, 24));
        EXPECT_EQ(end.StartDecompress(bitmap, c.bytesPerCall), c.decompress);
        EXPECT_EQ(end.StartCompress(bitmap, c.bytesPerCall), c.compress);
    }

    BitmapRecord bitmap = StreamRows(4, 2, 8);
    StreamEnd end(8, Header(4, 2, 8));
    end.stream[3] = 'X';
    EXPECT_EQ(end.StartDecompress(bitmap, 4), ErrRead);
    // One user byte is promised, but there is no pointer to it.
    EXPECT_EQ(end.StartCompress(bitmap, 4, 1, nullptr), ErrBadParameter);
    // This call lacks the callback and the next one the buffer.
    EXPECT_EQ(MV_StartCompressData(&bitmap, nullptr, 4, 8, end.buffer.data(), 0, nullptr, nullptr), ErrBadParameter);
    EXPECT_EQ(MV_StartDecompressData(&bitmap, StreamEnd::Read, 8, nullptr, 4, nullptr, nullptr, &end), ErrBadParameter);
    bitmap.Flags = 0;
    EXPECT_EQ(end.StartCompress(bitmap, 4), ErrBitsPerPixel);
}

// Starting one direction ends the other. A null pointer is refused without closing the stream, as
// the good call after it shows.
TEST_F(Lossless, OneStreamAtATime) {
    BitmapRecord bitmap = StreamRows(1, 9, 8);
    StreamEnd end(4, Header(1, 9, 8));
    uint8_t pixel = 0;
    EXPECT_EQ(MV_CompressData(&pixel), ErrBadParameter);
    ASSERT_EQ(end.StartDecompress(bitmap, 1), StatusOk);
    EXPECT_EQ(MV_DecompressData(nullptr), ErrBadParameter);
    ASSERT_EQ(end.StartCompress(bitmap, 1), StatusOk);
    EXPECT_EQ(MV_DecompressData(&pixel), ErrBadParameter);
    EXPECT_EQ(MV_CompressData(nullptr), ErrBadParameter);
    EXPECT_EQ(MV_CompressData(&pixel), StatusOk);
    MV_EndCompressData();
    EXPECT_EQ(MV_CompressData(&pixel), ErrBadParameter);
}

// The nth allocation is made to fail. n grows until a start gets through without reaching it; that
// start must succeed, and each earlier one must report ErrNoMemory.
TEST_F(Lossless, AStartSurvivesEveryFailedAllocation) {
    BitmapRecord bitmap = StreamRows(1, 9, 24);
    for (const bool compress : {true, false}) {
        for (int n = 1, fired = true; fired; ++n) {
            StreamEnd end(4, Header(1, 9, 24));
            const FailingAllocation failing(n);
            const int status = compress ? end.StartCompress(bitmap, 3) : end.StartDecompress(bitmap, 3);
            fired = failing.Fired();
            EXPECT_EQ(status, fired ? ErrNoMemory : StatusOk);
        }
    }
}

TEST_F(Lossless, ImpossibleCodesEndTheStream) {
    // Order code 4 announces a shift, so 5 is the first without a meaning. In the fifth case
    // parameter 8 is followed by 01, which puts the folded residual at 256 plus eight more bits.
    const Bits impossible[] = {
        "0101",                     // order 5
        "0100 00101",               // shift 9
        "0100 101 0100",            // two shifts
        "100 0000000001",           // parameter 9
        "100 000000001 01",         // a residual of 256 or more
        "100 1" + Bits(9000, '0'),  // one that never ends
    };
    for (const Bits& bits : impossible) {
        BitmapRecord bitmap = StreamRows(1, 2, 8);
        // The ones give the reader more bits to go on, so it is the code that fails and not a
        // stream that ran out.
        StreamEnd end(16, Header(1, 2, 8).Append(ModelLzari(Packed(bits + Bits(64, '1')))));
        ASSERT_EQ(end.StartDecompress(bitmap, 1), StatusOk);
        uint8_t pixel = 0;
        // The error must last, so a second call fails too.
        for (int call = 0; call < 2; ++call) EXPECT_EQ(MV_DecompressData(&pixel), ErrRead) << bits.substr(0, 20);
    }
}

TEST_F(Lossless, BothHeadersAreRecognisedButNotLoaded) {
    // The short form has 16-bit fields: 4 + 12 bytes, and 5 user bytes make 21.
    const auto shortHeader = [](int width, int height) {
        return FileBuilder().Text("MVNL").U16({width, height, 24, 5, 24, OrderRgb}).PadTo(40, 1);
    };
    // headerSize counts the user bytes: 28 + 5 = 33, while a length of -4 adds nothing.
    const struct {
        File file;
        int width, height, bits, order, headerSize;
    } cases[] = {
        {Header(300, 70000, 24, 5), 300, 70000, 24, OrderBgr, 33},
        {Header(70000, 2, 8, -4, OrderRgb), 70000, 2, 8, OrderRgb, 28},
        {shortHeader(300, 20), 300, 20, 24, OrderRgb, 21},
    };
    for (const auto& c : cases) {
        FileInfoRecord info;
        ASSERT_EQ(MV_FileInfoMemory(c.file.data(), &info, c.file.size()), StatusOk);
        EXPECT_EQ(
            std::tuple(info.Format, info.Width, info.Height, info.BitsPerPixel, info.ColourOrder, info.HeaderSize),
            std::tuple(FmtNoloss, c.width, c.height, c.bits, c.order, c.headerSize));
        EXPECT_EQ(info.ImageBytes, c.width * c.height * c.bits / 8);
        EXPECT_EQ(info.ViewPerspective, ViewTopDown);
        EXPECT_STREQ(info.Compression, "MIVO NOLOSS");
        Bitmap bitmap;
        EXPECT_EQ(Load(c.file, bitmap), ErrNotSupported);
    }
    for (const File& file : {Header(0, 5, 8), Header(5, 5, 16), shortHeader(-1, 5)}) {
        FileInfoRecord info;
        EXPECT_EQ(MV_FileInfoMemory(file.data(), &info, file.size()), ErrBadFormat);
    }
}

}  // namespace
}  // namespace mivo::test
