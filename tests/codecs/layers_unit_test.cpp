// The inner coders, on inputs that pictures seldom give them.
#include <gtest/gtest.h>

#include <random>

#include "codecs/huffman.h"
#include "codecs/lzari.h"
#include "models.h"
#include "support/stream_end.h"

namespace mivo::test {
namespace {

Data Compressed(const Data& bytes) {
    StreamEnd end(7);
    StagingWriter out(end.buffer, StreamEnd::Write, &end);
    const auto encoder = MakeOwned<LzariEncoder>(out);
    encoder->Write(bytes);
    encoder->Finish();
    out.Flush();
    return end.stream;
}

Data Expanded(const Data& coded, size_t size) {
    StreamEnd end(7, coded);
    StagingReader in(end.buffer, StreamEnd::Read, &end);
    const auto decoder = MakeOwned<LzariDecoder>(in);
    Data bytes(size);
    for (uint8_t& byte : bytes) byte = decoder->U8();
    return bytes;
}

TEST(Lzari, CodesStreamsWorkedOutByHand) {
    const std::pair<Data, Bits> cases[] = {
        {{0}, "11111111 10"},    // the top 510th of the range, and the end
        {{255}, "01111111 10"},  // the 510th below the middle
        // A match of 3 with the only string left in the tree, 256 back: 8 bits of distance, all ones.
        {{0, 0, 0}, "0111111 1001 011 0 0 011 0 10"},
    };
    for (const auto& [bytes, bits] : cases) {
        EXPECT_EQ(ModelLzari(bytes), Packed(bits));
        EXPECT_EQ(Compressed(bytes), Packed(bits));
        EXPECT_EQ(Expanded(Packed(bits), bytes.size()), bytes);
    }
}

// Letters of an alphabet, and now and then a copy of up to `longestCopy` earlier bytes, from near or far.
Data Text(size_t size, unsigned alphabet, unsigned longestCopy) {
    std::mt19937 random(static_cast<unsigned>(size));
    Data bytes;
    while (bytes.size() < size) {
        bytes.push_back(random() % alphabet);
        if (longestCopy == 0 || random() % 4 != 0) continue;
        const size_t reach = size_t{1} << random() % 15;
        size_t from = bytes.size() - 1 - random() % std::min(reach, bytes.size());
        for (unsigned left = random() % longestCopy; left > 0; --left) bytes.push_back(uint8_t{bytes[from++]});
    }
    bytes.resize(size);
    return bytes;
}

TEST(Lzari, AgreesWithTheModel) {
    const struct {
        size_t size;
        unsigned alphabet, longestCopy;
    } cases[] = {
        {2, 1, 0},         {255, 3, 0}, {256, 3, 9}, {257, 3, 9},  // about the size of the look-ahead
        {1000, 1, 0},                                              // one long run
        {20000, 2, 0},                                             // deep trees, and many matches of equal length
        {30000, 200, 700},                                         // matches of the full length
        {70000, 256, 0},                                           // the symbols' model is halved thrice
        {170000, 24, 0},                                           // mostly short matches
        {140000, 4, 6},
    };
    for (const auto& [size, alphabet, longestCopy] : cases) {
        SCOPED_TRACE(size);
        const Data bytes = Text(size, alphabet, longestCopy);
        const Data coded = Compressed(bytes);
        EXPECT_TRUE(coded == ModelLzari(bytes));
        EXPECT_TRUE(Expanded(coded, size) == bytes);
    }
}

TEST(BilevelTree, TheModelCodesAsWorkedOutByHand) {
    ModelTree tree(64);
    EXPECT_EQ(tree.Path(64), "0");
    const std::pair<int, Bits> steps[] = {{8, "1 1000"}, {3, "00 0011"}, {4, "00 0100"}, {4, "001"}};
    for (auto [symbol, bits] : steps) {
        std::erase(bits, ' ');
        EXPECT_EQ(tree.Code(symbol, 4), bits);
    }
}

template <int Highest>
void ExpectTreeAgreesWithModel(const std::vector<int>& symbols) {
    GrowingStream file;
    ByteWriter bytes(file);
    BilevelBitWriter out(bytes);
    BilevelTree<Highest> encoder;
    ModelTree model(Highest);
    Bits expected;
    for (const int symbol : symbols) {
        encoder.Encode(out, symbol, [&] { out.Write(symbol, 8); });
        expected += model.Code(symbol, 8);
    }
    out.Flush();
    bytes.Flush();
    EXPECT_TRUE(std::ranges::equal(file.Written(), Packed(expected)));

    ByteReader reader(file);
    BilevelBitReader in(reader);
    BilevelTree<Highest> decoder;
    for (const int symbol : symbols)
        ASSERT_EQ(decoder.Decode(in, [&] { return static_cast<int>(in.Read(8)); }), symbol);
}

TEST(BilevelTree, AgreesWithTheModelThroughRescaling) {
    std::mt19937 random(1);
    std::vector<int> every;
    for (int i = 0; i < 57000; ++i) every.push_back(random() % (1 + random() % 189));
    ExpectTreeAgreesWithModel<188>(every);

    // Fibonacci weights make paths of more than 16 bits. The last round brings new symbols just as a rescale is due.
    std::vector<int> skewed;
    for (int symbol = 0, a = 2, b = 3; symbol < 19; ++symbol, a = std::exchange(b, a + b)) {
        skewed.insert(skewed.end(), a, symbol);
    }
    skewed.push_back(19);
    skewed.resize(36850, 18);
    for (int i = 0; i < 300; ++i) skewed.push_back(64 - i % 65);
    ExpectTreeAgreesWithModel<64>(skewed);
}

}  // namespace
}  // namespace mivo::test
