#include <gtest/gtest.h>

#include <climits>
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
// defined, and a table that fills up and stays full unless clear codes come at random. From the code numbered
// `damagedAt` on, the first that could name a string one past the next free one is instead `past` beyond it (or the
// widest code of its width, if that is nearer), and a few roots end the codes; `decoded` and `ends` stop before it.
template <LzwDialect Dialect>
Coded RandomCodes(uint32_t seed, int rootBits, int count, bool clears, int damagedAt = INT_MAX, unsigned past = 0) {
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
        const unsigned widest = (1u << width) - 1;
        if (i >= damagedAt && previous != nullptr && next < widest) {
            put(std::min(next + past, widest));
            for (int root = 0; root < 8; ++root) put(root % clear);  // for a window on the chunk to reach it
            break;
        }
        if (previous == nullptr || code - clear < 2) {
            code = random() % clear;
        } else if (choice < 6 && next > clear + 2) {
            code = next - 1 - random() % std::min(next - clear - 2, 40u);
        } else if (choice < 8 && next <= widest) {
            code = next;
        }
        put(code);
        Bytes string = table[std::min(code, next - 1)];
        if (previous != nullptr) {
            Bytes made = *previous;
            made.push_back(code < next ? table[code][0] : made[0]);
            if (code == next) string = made;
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

// Reads pieces of one size through chunks of one size, until the end code or a failure: the status, and the pieces
// that were filled.
template <LzwDialect Dialect>
std::pair<int, Bytes> ReadPieces(const Bytes& codes, int rootBits, size_t chunk, size_t piece) {
    test::SplitChunks source(codes, {chunk});
    LzwDecoder<Dialect> decoder(source, rootBits);
    Bytes decoded;
    const int status = Guard([&] {
        for (Bytes bytes(piece); decoder.Read(bytes);) decoded.insert(decoded.end(), bytes.begin(), bytes.end());
    });
    return {status, decoded};
}

// A code past the next free one names no string yet. It is damage, after all that the codes before it give, whether
// the loop over a window on the chunk meets it (chunks as large as the stream) or the one that takes codes one at a
// time (chunks of a byte, too short for a window).
template <LzwDialect Dialect>
void ExpectDamageAfterTheStringsBeforeIt(int rootBits) {
    for (const unsigned past : {1u, UINT_MAX / 2}) {
        for (const int damagedAt : {1, 150, 2500}) {
            const Coded coded = RandomCodes<Dialect>(damagedAt, rootBits, 3000, true, damagedAt, past);
            const size_t before = coded.ends.back().second;
            for (const size_t chunk : {SIZE_MAX, size_t{1}}) {
                for (const size_t piece : {1, 1000, 20000}) {
                    SCOPED_TRACE(testing::Message() << past << " past, after code " << damagedAt << ", chunks " << chunk
                                                    << ", pieces " << piece);
                    const auto [status, decoded] = ReadPieces<Dialect>(coded.codes, rootBits, chunk, piece);
                    EXPECT_EQ(status, ErrBadCodeData);
                    ASSERT_EQ(decoded.size(), before / piece * piece);
                    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), coded.decoded.begin()));
                }
            }
        }
    }
}

TEST(Lzw, ACodePastTheNextFreeOneIsDamage) {
    ExpectDamageAfterTheStringsBeforeIt<kTiffLzw>(8);
    ExpectDamageAfterTheStringsBeforeIt<kOldTiffLzw>(8);
    ExpectDamageAfterTheStringsBeforeIt<kGifLzw>(8);
    ExpectDamageAfterTheStringsBeforeIt<kGifLzw>(2);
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
