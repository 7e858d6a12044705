#include <gtest/gtest.h>

#include <random>

#include "formats/lzw.h"
#include "support/chunks.h"

namespace mivo {
namespace {

// A stream of codes and what it decodes to, as a textbook decoder, a table of whole strings, reads it.
struct Coded {
    Bytes codes;
    Bytes decoded;
    std::vector<std::pair<size_t, size_t>> ends;  // after each code: the bits that it ends at, the bytes decoded
};

// Codes drawn at random, as the decoder beside the writer takes them: strings long and short, the one being
// defined, codes past it, and a table that fills up and stays full unless clear codes come at random.
template <LzwDialect Dialect>
Coded RandomCodes(uint32_t seed, int rootBits, int count, bool clears) {
    std::mt19937 random(seed);
    const unsigned clear = 1u << rootBits;
    const unsigned full = 1u << Dialect.maxWidth;
    std::vector<Bytes> table;
    int width = 0;
    const auto restart = [&] {
        table.assign(clear + 2, {});
        for (unsigned root = 0; root < clear; ++root) table[root] = {static_cast<uint8_t>(root)};
        width = rootBits + 1;
    };
    GrowingStream stream;
    ByteWriter out(stream);
    BitWriter<Dialect.order, ByteWriter, uint64_t> writer(out);
    size_t bits = 0;
    const auto put = [&](unsigned code) {
        writer.Write(code, width);
        bits += width;
    };
    Coded coded;
    restart();
    put(clear);
    const Bytes* previous = nullptr;
    for (int i = 0; i < count && coded.decoded.size() < 400000; ++i) {
        const unsigned next = table.size();
        const unsigned choice = random() % 16;
        unsigned code = random() % next;
        if (clears && random() % 700 == 0) {
            put(clear);
            restart();
            previous = nullptr;
            continue;
        }
        const bool room = next < 1u << width;  // for codes past the table
        if (previous == nullptr || code - clear < 2) {
            code = random() % clear;
        } else if (choice < 6 && next > clear + 2) {
            code = next - 1 - random() % std::min(next - clear - 2, 40u);
        } else if (choice < 8 && room) {
            code = next;
        } else if (choice == 8 && room) {
            code = next + random() % ((1u << width) - next);
        }
        put(code);
        Bytes string = table[std::min(code, next - 1)];
        if (previous != nullptr) {
            Bytes made = *previous;
            made.push_back(code < next ? table[code][0] : made[0]);
            if (code >= next) string = made;
            if (next < full) table.push_back(std::move(made));
            if (table.size() + Dialect.earlyChange >= 1u << width && width < Dialect.maxWidth) ++width;
        }
        coded.decoded.insert(coded.decoded.end(), string.begin(), string.end());
        coded.ends.emplace_back(bits, coded.decoded.size());
        previous = &table[std::min<unsigned>(code, table.size() - 1)];
    }
    put(clear + 1);
    writer.Flush();
    out.Flush();
    coded.codes.assign(stream.Written().begin(), stream.Written().end());
    return coded;
}

// Read through chunks of the given sizes, in reads of the given sizes, until the end code.
template <LzwDialect Dialect>
Bytes Decoded(const Coded& coded, int rootBits, const std::vector<size_t>& chunks, const std::vector<size_t>& reads) {
    test::SplitChunks source(coded.codes, chunks);
    LzwDecoder<Dialect> decoder(source, rootBits);
    Bytes decoded;
    for (size_t i = 0; decoded.size() <= coded.decoded.size(); ++i) {
        Bytes piece(reads[i % reads.size()]);
        const bool filled = decoder.Read(piece);
        if (filled) {
            decoded.insert(decoded.end(), piece.begin(), piece.end());
        } else {
            // Short of the end code, the piece is full as far as the strings went.
            piece.resize(coded.decoded.size() - decoded.size());
            decoded.insert(decoded.end(), piece.begin(), piece.end());
            return decoded;
        }
    }
    return decoded;
}

template <LzwDialect Dialect>
void ExpectDecodedAsTheTextbookDoes(int rootBits) {
    const std::vector<std::vector<size_t>> chunkings = {{SIZE_MAX}, {4096, 3, 777}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {255}};
    const std::vector<std::vector<size_t>> readings = {{1 << 20}, {7680}, {1, 5, 8191, 8192, 8193, 3}};
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        const bool clears = seed % 2 == 0;
        const Coded coded = RandomCodes<Dialect>(seed, rootBits, seed <= 2 ? 20000 : 3000, clears);
        for (size_t i = 0; i < chunkings.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", chunks " << chunkings[i].front());
            Bytes decoded;
            ASSERT_EQ(
                Guard([&] { decoded = Decoded<Dialect>(coded, rootBits, chunkings[i], readings[(seed + i) % 3]); }),
                StatusOk);
            ASSERT_EQ(decoded.size(), coded.decoded.size());
            ASSERT_TRUE(decoded == coded.decoded);
        }
    }
}

TEST(Lzw, DecodesAsTheTextbookDoesWhereverChunksAndReadsEnd) {
    // Roots of 1 bit leave the first width no value for the string being defined.
    ExpectDecodedAsTheTextbookDoes<kTiffLzw>(8);
    ExpectDecodedAsTheTextbookDoes<kOldTiffLzw>(8);
    ExpectDecodedAsTheTextbookDoes<kGifLzw>(8);
    ExpectDecodedAsTheTextbookDoes<kGifLzw>(2);
    ExpectDecodedAsTheTextbookDoes<kGifLzw>(1);
}

// A stream cut short gives every string whose code it holds whole, and then ErrRead.
TEST(Lzw, ACutStreamGivesTheStringsOfItsWholeCodes) {
    const Coded coded = RandomCodes<kTiffLzw>(7, 8, 20000, false);
    for (const size_t kept : {coded.codes.size() / 3, coded.codes.size() * 2 / 3 + 1, coded.codes.size() - 4}) {
        const Bytes cut(coded.codes.begin(), coded.codes.begin() + kept);
        size_t whole = 0;
        for (const auto& [bits, decoded] : coded.ends) whole = bits <= 8 * kept ? decoded : whole;
        test::SplitChunks source(cut, {4096});
        LzwDecoder<kTiffLzw> decoder(source);
        Bytes decoded;
        uint8_t byte = 0;
        const int status = Guard([&] {
            while (decoder.Read(ByteSpan(&byte, 1))) decoded.push_back(byte);
        });
        EXPECT_EQ(status, ErrRead) << kept;
        EXPECT_EQ(decoded.size(), whole) << kept;
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), coded.decoded.begin())) << kept;
    }
}

}  // namespace
}  // namespace mivo
