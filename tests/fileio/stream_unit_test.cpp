#include <gtest/gtest.h>

#include <random>

#include "fileio/bits.h"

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

// Every width that both take: up to 32 bits with 64-bit words, 24 for a reader and 16 for a writer with 32-bit ones.
template <BitOrder Order, class ReaderWord, class WriterWord>
void ExpectCodesSurvive(uint8_t firstByte) {
    using Reader = BitReader<Order, ReaderWord>;
    using Writer = BitWriter<Order, ByteWriter, WriterWord>;
    const auto width = [](int i) { return i % std::min(Reader::kMostBits, Writer::kMostBits) + 1; };
    const auto code = [&](int i) { return i * 2654435761u >> (32 - width(i)); };
    GrowingStream stream;
    ByteWriter out(stream);
    Writer writer(out);
    writer.Write(0x13, 5);
    writer.AlignToByte();
    for (int i = 0; i < 32000; ++i) writer.Write(code(i), width(i));
    writer.Flush();
    out.Flush();

    ByteReader in(stream);
    Reader reader(in, ErrFaxData);
    EXPECT_EQ(reader.Read(8), firstByte);
    for (int i = 0; i < 32000; ++i) ASSERT_EQ(reader.Read(width(i)), code(i));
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

}  // namespace
}  // namespace mivo
