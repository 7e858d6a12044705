#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "fileio/bits.h"
#include "support/chunks.h"

namespace mivo {
namespace {

TEST(GrowingStream, AWritePastTheEndZeroesTheGap) {
    GrowingStream stream;
    stream.WriteAt(0, Bytes{1});
    stream.WriteAt(100000, Bytes{2});
    Bytes expected(100001);
    expected.front() = 1;
    expected.back() = 2;
    EXPECT_TRUE(std::ranges::equal(stream.Written(), expected));
    EXPECT_EQ(stream.ReadAt(100001, expected), 0u);
    EXPECT_EQ(Guard([&] { stream.WriteAt(-1, expected); }), ErrSeek);
}

// A GrowingStream is read through the buffer, and a MemoryStream in place.
TEST(ByteReader, ReadsTheSameBytesWhereverItSeeks) {
    std::mt19937 random(1);
    Bytes bytes(200000);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    GrowingStream buffered;
    buffered.WriteAt(0, bytes);
    MemoryStream direct(bytes);
    for (Stream* stream : std::initializer_list<Stream*>{&buffered, &direct}) {
        ByteReader in(*stream);
        for (int round = 0; round < 300; ++round) {
            const size_t start = random() % 150000, count = random() % (round % 2 ? 50000 : 20);
            in.Select(start, count + 1);
            ASSERT_EQ(in.U8(), bytes[start]);
            ASSERT_EQ(std::memcmp(in.Peek(count + 9).data(), &bytes[start + 1], count), 0);
            ASSERT_EQ(Guard([&] { in.Take(count + 1); }), ErrRead);
            in.Take(count);
            ASSERT_TRUE(in.AtEnd());
        }
    }
}

// A file that claims more bytes than it has, as one that another program cuts short while it is read.
struct Overstated final : GrowingStream {
    int64_t Size() override { return GrowingStream::Size() + 100; }
};

// A read longer than the buffer takes what is at hand and then the rest from the stream, within the selection.
TEST(ByteReader, ALongReadTakesWhatIsAtHandAndThenTheStream) {
    std::mt19937 random(2);
    Bytes bytes(3 * ByteReader::kBufferSize + 5);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    Overstated file;
    file.WriteAt(0, bytes);
    ByteReader in(file);
    in.Skip(3);
    EXPECT_EQ(in.U8(), bytes[3]);
    Bytes read(2 * ByteReader::kBufferSize + 7);
    in.Read(read);
    EXPECT_TRUE(std::ranges::equal(read, ByteView(bytes).subspan(4, read.size())));
    EXPECT_EQ(in.U8(), bytes[4 + read.size()]);

    in.Select(10, std::ssize(read) - 1);
    EXPECT_EQ(Guard([&] { in.Read(read); }), ErrRead);
    in.Select(ByteReader::kBufferSize, std::ssize(read) + 100);
    EXPECT_EQ(Guard([&] { in.Read(read); }), ErrRead);
    EXPECT_EQ(in.Position(), ByteReader::kBufferSize);
    EXPECT_EQ(in.Remaining(), std::ssize(bytes) - ByteReader::kBufferSize);
}

// The widths of a run of codes go from 1 to `most` bits, and again.
int Width(int i, int most) {
    return i % most + 1;
}

uint32_t Code(int i, int most) {
    return i * 2654435761u >> (32 - Width(i, most));
}

// Every width that both take: up to 32 bits with 64-bit words, 24 for a reader and 16 for a writer with 32-bit ones.
template <BitOrder Order, class ReaderWord, class WriterWord>
void ExpectCodesSurvive(uint8_t firstByte) {
    using Reader = BitReader<Order, ReaderWord>;
    using Writer = BitWriter<Order, ByteWriter, WriterWord>;
    const int most = std::min(Reader::kMostBits, Writer::kMostBits);
    GrowingStream stream;
    ByteWriter out(stream);
    Writer writer(out);
    writer.Write(0x13, 5);
    writer.AlignToByte();
    for (int i = 0; i < 32000; ++i) writer.Write(Code(i, most), Width(i, most));
    writer.Flush();
    out.Flush();

    ByteReader in(stream);
    Reader reader(in, ErrFaxData);
    EXPECT_EQ(reader.Read(8), firstByte);
    for (int i = 0; i < 32000; ++i) ASSERT_EQ(reader.Read(Width(i, most)), Code(i, most));
    EXPECT_EQ(reader.Peek(9), 0u);
    EXPECT_EQ(Guard([&] { reader.Drop(1); }), ErrFaxData);
}

template <class ReaderWord, class WriterWord>
void ExpectCodesSurviveInEitherOrder() {
    ExpectCodesSurvive<BitOrder::MsbFirst, ReaderWord, WriterWord>(0x98);
    ExpectCodesSurvive<BitOrder::LsbFirst, ReaderWord, WriterWord>(0x13);
}

TEST(Bits, CodesOfEveryWidthSurviveInEitherOrder) {
    ExpectCodesSurviveInEitherOrder<uint64_t, uint64_t>();
    ExpectCodesSurviveInEitherOrder<uint32_t, uint64_t>();
    ExpectCodesSurviveInEitherOrder<uint64_t, uint32_t>();
}

// Chunks of 1 to 9 bytes in turn, as GIF's sub-blocks may come, so that refills keep meeting the end of a chunk,
// shorter than a word, with all kinds of numbers of bits held.
const std::vector<size_t> kSmallChunks = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// Codes of every width up to `most`, then a byte of its own that holds 0b101 and five zeros.
template <BitOrder Order, class Word>
Bytes WrittenCodes(int most) {
    GrowingStream stream;
    ByteWriter out(stream);
    BitWriter<Order, ByteWriter, Word> writer(out);
    for (int i = 0; i < 3000; ++i) writer.Write(Code(i, most), Width(i, most));
    writer.AlignToByte();
    writer.Write(0b101, 3);
    writer.Flush();
    out.Flush();
    return Bytes(stream.Written().begin(), stream.Written().end());
}

template <BitOrder Order, class Word>
void ExpectCodesSurviveSmallChunks() {
    using Reader = BitReader<Order, Word>;
    constexpr int kMost = Reader::kMostBits;
    const Bytes bytes = WrittenCodes<Order, uint64_t>(kMost);
    test::SplitChunks chunks(bytes, kSmallChunks);
    Reader reader(chunks, ErrFaxData);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(reader.Read(Width(i, kMost)), Code(i, kMost)) << i;
    // The last byte, and zeros past the end.
    reader.AlignToByte();
    EXPECT_EQ(reader.Peek(kMost), Order == BitOrder::MsbFirst ? 0b101u << (kMost - 3) : 0b101u);
    EXPECT_TRUE(reader.Has(8));
    EXPECT_FALSE(reader.Has(9));
    reader.Drop(8);
    EXPECT_EQ(reader.Peek(kMost), 0u);
    EXPECT_EQ(Guard([&] { reader.Drop(1); }), ErrFaxData);
}

TEST(Bits, EitherWordReadsCodesThatComeInSmallChunks) {
    ExpectCodesSurviveSmallChunks<BitOrder::MsbFirst, uint64_t>();
    ExpectCodesSurviveSmallChunks<BitOrder::LsbFirst, uint64_t>();
    ExpectCodesSurviveSmallChunks<BitOrder::MsbFirst, uint32_t>();
    ExpectCodesSurviveSmallChunks<BitOrder::LsbFirst, uint32_t>();
}

// Runs of codes read through windows between ordinary reads: a window starts where the reader stands, holds no code
// whose load would pass the end of its chunk, and the reader goes on after the last code taken through it.
template <BitOrder Order, class Word>
void ExpectWindowsReadTheSameCodes(const std::vector<size_t>& sizes) {
    constexpr int kMost = 24;
    const Bytes bytes = WrittenCodes<Order, uint64_t>(kMost);
    test::SplitChunks chunks(bytes, sizes);
    BitReader<Order, Word> reader(chunks, ErrFaxData);
    int throughWindows = 0;
    for (int i = 0, turn = 0; i < 3000; ++turn) {
        for (int k = 0; k < turn % 3 && i < 3000; ++k, ++i) {
            ASSERT_EQ(reader.Read(Width(i, kMost)), Code(i, kMost)) << i;
        }
        auto window = reader.Open();
        for (int k = 0; k < turn % 50 && i < 3000 && window.Codes(Width(i, kMost)) > 0; ++k, ++i, ++throughWindows) {
            ASSERT_EQ(window.Peek(Width(i, kMost)), Code(i, kMost)) << i;
            window.Drop(Width(i, kMost));
        }
        reader.Resume(window);
    }
    reader.AlignToByte();
    EXPECT_EQ(reader.Read(8), Order == BitOrder::MsbFirst ? 0b10100000u : 0b101u);
    EXPECT_EQ(Guard([&] { reader.Drop(1); }), ErrFaxData);
    EXPECT_GT(throughWindows, sizes == kSmallChunks ? 0 : 2000);
}

TEST(Bits, WindowsReadTheSameCodesInChunksOfAnySize) {
    for (const std::vector<size_t>& sizes : {kSmallChunks, {5, 300, 7}, {4096}, {SIZE_MAX}}) {
        SCOPED_TRACE(sizes.front());
        ExpectWindowsReadTheSameCodes<BitOrder::MsbFirst, uint64_t>(sizes);
        ExpectWindowsReadTheSameCodes<BitOrder::LsbFirst, uint64_t>(sizes);
        ExpectWindowsReadTheSameCodes<BitOrder::MsbFirst, uint32_t>(sizes);
        ExpectWindowsReadTheSameCodes<BitOrder::LsbFirst, uint32_t>(sizes);
    }
}

TEST(Bits, EitherWordWritesTheSameBytes) {
    constexpr int kMost = BitWriter<BitOrder::MsbFirst, ByteWriter, uint32_t>::kMostBits;
    EXPECT_EQ((WrittenCodes<BitOrder::MsbFirst, uint32_t>(kMost)), (WrittenCodes<BitOrder::MsbFirst, uint64_t>(kMost)));
    EXPECT_EQ((WrittenCodes<BitOrder::LsbFirst, uint32_t>(kMost)), (WrittenCodes<BitOrder::LsbFirst, uint64_t>(kMost)));
}

}  // namespace
}  // namespace mivo
