// What the engine does that no export asks of it, and its SIMD against the scalar twin.
#include <gtest/gtest.h>

#include <bit>
#include <numbers>
#include <numeric>
#include <random>

#include "color/screens.h"
#include "helpers.h"
#include "jpeg/container.h"
#include "jpeg/decoder.h"
#include "jpeg/encoder.h"
#include "jpeg/jpeg_file.h"
#include "jpeg/markers.h"
#include "jpeg/tiff_jpeg.h"

namespace mivo::jpeg {
namespace {

using test::File;
using test::Image;

// Both ends of the range can occur. The tests seed their generators with constants, so each run
// draws the same numbers and a failing round can be repeated.
template <class Numbers>
Numbers Random(std::mt19937& random, int low, int high) {
    Numbers numbers;
    for (auto& number : numbers) number = low + static_cast<int>(random() % (high - low + 1));
    return numbers;
}

// T.81 A.3.3: what the sample at an index gives to the coefficient at an index, and the other way round.
double Basis(int coefficient, int sample) {
    // The divisors make the transform orthonormal: a flat block of value v has the DC coefficient
    // 64 * v / 8 = 8 * v. Note the pairing below: the row of a coefficient goes with the column of
    // a sample, so coefficients are stored transposed.
    const auto wave = [](int frequency, int place) {
        return std::cos((2 * place + 1) * frequency * std::numbers::pi / 16) / (frequency == 0 ? std::sqrt(8) : 2);
    };
    return wave(coefficient / 8, sample % 8) * wave(coefficient % 8, sample / 8);
}

TEST(JpegDct, MatchesTheDefinitionAndItsTwin) {
    std::mt19937 random(1);
    double lean = 0;
    int count = 0;
    for (int round = 0; round < 60; ++round) {
        // Even rounds use steps of up to 504, odd rounds steps of 2 and 3, where few coefficients
        // vanish and errors of the transform itself show.
        const auto table = Random<QuantTable>(random, 2, round % 2 ? 3 : 504);
        // Samples carry a fraction of four bits: -2048 to 2032 stands for -128 to 127, hence the
        // division by 16 below.
        const auto samples = Random<Coefficients>(random, -2048, 2032);
        Block block, twin;
        JpegForwardDct(samples.data(), 8, Quantiser(table), block);
        JpegForwardDct<ScalarLanes>(samples.data(), 8, Quantiser(table), twin);
        // The mask has to agree as well as the numbers, because the inverse transform and the
        // entropy coder both receive it.
        ASSERT_EQ(std::tie(block.coefficients, block.acMask), std::tie(twin.coefficients, twin.acMask));
        Coefficients back;
        JpegInverseDct(block, Dequantiser(table), back.data(), 8);
        for (int i = 0; i < 64; ++i) {
            // One loop serves both directions: k counts the samples for the coefficient at zig-zag
            // position i, and the coefficients for the sample at place i.
            double coefficient = 0, sample = 0;
            for (int k = 0; k < 64; ++k) {
                coefficient += Basis(kCoefficientIndex[i], k) * samples[k] / 16;
                sample += Basis(kCoefficientIndex[k], i) * block.coefficients[kCoefficientIndex[k]] * table[k];
            }
            const int quantised = block.coefficients[kCoefficientIndex[i]];
            // Rounding to a step may miss by half of it, and 2 more are granted to the integer
            // arithmetic: with a step of 100 the result may be off by 52.
            ASSERT_NEAR(quantised * table[i], coefficient, table[i] / 2.0 + 2) << i;
            // Bit i of the mask belongs to zig-zag position i, not to the storage index. Bit 0
            // stays clear whatever the DC is.
            ASSERT_EQ(block.acMask >> i & 1, i > 0 && quantised != 0);
            // The inverse transform returns samples in units of 1/32.
            ASSERT_NEAR(back[i] / 32.0, std::clamp(sample, -128.0, 128.0), 1) << i;
            // Samples at or near the clamping limits are left out of the mean, as being cut on one
            // side would look like a lean.
            if (std::abs(sample) < 127) lean += back[i] / 32.0 - sample, ++count;
        }
    }
    EXPECT_LT(std::abs(lean / count), 0.02) << "the inverse leans to one side";
}

// A block whose coefficients all lie in the first four rows and columns leaves out the half of the transform that
// works on zeros. It must give what the whole transform gives, bit for bit, where sums wrap and samples are clamped
// too.
TEST(JpegDct, ALowFrequencyBlockGivesWhatTheWholeTransformGives) {
    std::mt19937 random(4);
    for (int round = 0; round < 400; ++round) {
        // The limits take turns: the full range, where sums wrap, then ordinary values, small
        // ones, and finally only -1, 0 and 1.
        const int limit = std::array{INT16_MAX, 2047, 64, 1}[round % 4];
        Block block{};
        uint64_t mask = 0;
        for (int position = 0; position < kBlockSize; ++position) {
            const int index = kCoefficientIndex[position];
            // Keeps to the first four rows and columns. Positions 0 and 1 are always filled, the
            // others in about two cases of three.
            if (index / 8 >= 4 || index % 8 >= 4 || (position > 1 && random() % 3 == 0)) continue;
            // Each eighth round uses nothing but the two extremes of int16_t.
            const int value = round % 8 == 0 ? (random() % 2 ? INT16_MIN : INT16_MAX)
                                             : static_cast<int>(random() % (2 * limit + 1)) - limit;
            // Position 1 is made non-zero, so the mask has at least one AC bit and the block never
            // counts as DC alone.
            block.coefficients[index] = static_cast<int16_t>(position == 1 && value == 0 ? 1 : value);
            if (position > 0 && block.coefficients[index] != 0) mask |= uint64_t{1} << position;
        }
        const Dequantiser dequantiser(Random<QuantTable>(random, 1, round % 2 ? 255 : UINT16_MAX));
        // The lanes are passed as an empty object whose type picks the template, since a lambda
        // cannot be called with plain template arguments.
        const auto transform = [&]<class L>(L, uint64_t acMask) {
            Coefficients samples{};
            JpegInverseDct<L>({block.coefficients, acMask}, dequantiser, samples.data(), 8);
            return samples;
        };
        // Claims that each AC coefficient is there. The coefficients stay as they are, so only the
        // choice of the short way changes, not the correct answer.
        constexpr uint64_t kEveryAc = UINT64_MAX - 1;
        // Each set of lanes is compared with itself here; that the two sets agree with one another
        // is the business of JpegLanes.
        ASSERT_EQ(transform(Sse2Lanes{}, mask), transform(Sse2Lanes{}, kEveryAc)) << round;
        ASSERT_EQ(transform(ScalarLanes{}, mask), transform(ScalarLanes{}, kEveryAc)) << round;
    }
}

// T.871 clause 7, with chroma centred on 0. The samples keep a fraction, which only the output rounds away.
TEST(JpegColour, TheEquationsAreThoseOfJfif) {
    // The scales of the two directions: an integer divided by kUnit or kLevel is a level of the
    // picture.
    constexpr double kUnit = 1 << kForwardFraction, kLevel = 1 << kInverseFraction;
    std::mt19937 random(3);
    std::array<double, 3> forwardLean{}, inverseLean{};
    double greyLean = 0;
    int samples = 0;
    for (int round = 0; round < 500; ++round) {
        const auto bgr = Random<std::array<uint8_t, 3 * 64>>(random, 0, 255);
        std::array<Coefficients, 3> ycc;
        JpegForwardConvert(bgr.data(), {ycc[0].data(), ycc[1].data(), ycc[2].data()}, 64);
        std::array<Coefficients, 3> lines = {Random<Coefficients>(random, -4096, 4095),
                                             Random<Coefficients>(random, -4096, 4095),
                                             Random<Coefficients>(random, -4096, 4095)};
        // The colour conversion may store past its last pixel, so its target has kStoreSlack bytes
        // to spare. The grey one gets exactly 64 bytes and must stay within them.
        std::array<uint8_t, 3 * 64 + kStoreSlack> colours;
        std::array<uint8_t, 64> levels;
        JpegInverseConvert({lines[0].data(), lines[1].data(), lines[2].data()}, ChromaWidth::Full, colours.data(), 64);
        JpegInverseConvertGray(lines[0].data(), levels.data(), 64);
        for (int i = 0; i < 64; ++i, ++samples) {
            // Pixels are stored blue first, which is why the inverse equations below are listed as
            // blue, green and red, while the forward ones are Y, Cb and Cr.
            const double blue = bgr[3 * i], green = bgr[3 * i + 1], red = bgr[3 * i + 2];
            const std::array<double, 3> forward = {0.299 * red + 0.587 * green + 0.114 * blue - 128,
                                                   -0.168736 * red - 0.331264 * green + 0.5 * blue,
                                                   0.5 * red - 0.418688 * green - 0.081312 * blue};
            const double y = lines[0][i] / kLevel + 128, cb = lines[1][i] / kLevel, cr = lines[2][i] / kLevel;
            const std::array<double, 3> inverse = {y + 1.772 * cb, y - 0.344136 * cb - 0.714136 * cr, y + 1.402 * cr};
            for (int c = 0; c < 3; ++c) {
                const double error = ycc[c][i] / kUnit - forward[c];
                // The forward result may be off by about one unit of its fraction, far less than a
                // whole level.
                ASSERT_LE(std::abs(error), 1.01 / kUnit) << c;
                forwardLean[c] += error;
                const double exact = std::clamp(inverse[c], 0.0, 255.0);
                // Rounding to a whole level takes up to 0.5; the remaining 0.05 is for the
                // fixed-point factors.
                ASSERT_LE(std::abs(colours[3 * i + c] - exact), 0.55) << c;
                inverseLean[c] += colours[3 * i + c] - exact;
            }
            ASSERT_LE(std::abs(levels[i] - std::clamp(y, 0.0, 255.0)), 0.5);
            greyLean += levels[i] - std::clamp(y, 0.0, 255.0);
        }
    }
    // An error that points the same way each time could pass the limits above at every sample.
    // Only the mean over all 500 rounds of 64 samples shows it.
    for (int c = 0; c < 3; ++c) {
        EXPECT_LT(std::abs(forwardLean[c] / samples), 0.5 / kUnit) << c;
        EXPECT_LT(std::abs(inverseLean[c] / samples), 0.03) << c;
    }
    EXPECT_LT(std::abs(greyLean / samples), 0.03);
}

TEST(JpegLanes, TwinsAgreeEvenOnDamagedData) {
    using Line = std::array<int16_t, 64>;
    std::mt19937 random(2);
    for (int round = 0; round < 100; ++round) {
        // Coefficients over the whole of int16_t, far beyond what a valid file gives, so overflow
        // has to come out the same in both twins.
        Block block = {Random<Coefficients>(random, INT16_MIN, INT16_MAX), 1};
        // Odd rounds keep the DC alone.
        if (round % 2) std::fill(block.coefficients.begin() + 1, block.coefficients.end(), 0);
        const Dequantiser dequantiser(Random<QuantTable>(random, 1, UINT16_MAX));
        const auto pixels = Random<std::array<uint8_t, 3 * 64>>(random, 0, 255);
        auto y = Random<Line>(random, -4096, 4095), cb = Random<Line>(random, -4096, 4095), cr = y;
        // cr has the values of y in another order, so it covers the same range without being tied
        // to y at any place.
        std::ranges::shuffle(cr, random);

        const auto results = [&]<class L>(L, uint64_t mask) {
            // Zeroed, so that places which neither twin writes compare as equal.
            std::array<Line, 5> lines{};
            std::array<std::array<uint8_t, 3 * 64 + kStoreSlack>, 3> bytes{};
            JpegInverseDct<L>({block.coefficients, mask}, dequantiser, lines[0].data(), 8);
            JpegForwardConvert<L>(pixels.data(), {lines[1].data(), lines[2].data(), lines[3].data()}, 64);
            HalveChroma<L>(cb.data(), cr.data(), lines[4].data(), 64);
            JpegInverseConvert<L>({y.data(), cb.data(), cr.data()}, ChromaWidth::Full, bytes[0].data(), 64);
            JpegInverseConvert<L>({y.data(), cb.data(), cr.data()}, ChromaWidth::Half, bytes[1].data(), 64);
            JpegInverseConvertGray<L>(y.data(), bytes[2].data(), 64);
            return std::pair(lines, bytes);
        };
        // For a block of DC alone the SSE2 code is told by mask 0 that there is no AC, while the
        // scalar code gets a mask that is not 0. The short way for such blocks must therefore
        // match the result without that hint.
        ASSERT_EQ(results(Sse2Lanes{}, round % 2 ? 0 : 1), results(ScalarLanes{}, 1));
    }
}

// Blocks chosen for the corners of the coding: no AC at all, a last coefficient behind 62 zeros, runs of 15 and 16,
// values of every size up to 10 and DC steps of one. djpeg must see what the inverse transform of T.81 makes of them.
TEST(JpegEntropy, DjpegReadsTheBlocksThatWereCoded) {
    struct Coded {
        int dc;
        std::vector<std::pair<int, int>> ac;  // zig-zag position and value
    };
    std::vector<std::pair<int, int>> everySize;
    // Gives positions 4 to 13 the values -1, 2, -4, 8 and so on to 512: each is the smallest
    // magnitude of its size, with the signs alternating.
    for (int size = 1; size <= 10; ++size) everySize.emplace_back(size + 3, (size % 2 != 0 ? -1 : 1) << (size - 1));
    const std::vector<Coded> coded = {
        {0, {}},
        {-1, {}},
        {0, {}},
        {1, {}},
        {40, {{63, 100}}},
        {-300, {{1, 600}}},
        {8, {{1, -600}}},
        {0, {{1, 50}, {17, -70}}},
        {16, {{1, 50}, {18, 70}, {35, -3}}},
        {-16, everySize},
        {2, {{40, -127}, {48, 128}, {62, 255}, {63, -256}}},
    };
    const int count = static_cast<int>(coded.size());
    // One row of 11 grey blocks, a picture of 88 by 8, so that each block can be found again in
    // the output of djpeg.
    JpegParams params = JpegSetDefaultParams(JpegVariantJfif, {8 * count, 8}, Sampling::Grey, 50);
    // With steps of one the coded numbers are the coefficients themselves, and no quantising error
    // enters the comparison.
    params.quantTables[0]->fill(1);

    GrowingStream stream;
    ByteWriter out(stream);
    JpegWriteHeaders(out, params, {});
    const size_t scan = stream.Written().size();
    EntropyWriter entropy(out, 0, count);
    const HuffmanEncoder dc(params.HuffmanTableOf(params.components[0], TableClass::Dc));
    const HuffmanEncoder ac(params.HuffmanTableOf(params.components[0], TableClass::Ac));
    Image expected{8 * count, 8, std::vector<COLORREF>(8 * count * 8)};
    // JpegEncodeBlock moves this on to the DC of each block it codes. The loop only has to keep
    // it: the DC values 0, -1, 0, 1 are coded as the steps 0, -1, 1, 1.
    int predictor = 0;
    for (int b = 0; b < count; ++b) {
        Block block{};
        block.coefficients[0] = static_cast<int16_t>(coded[b].dc);
        block.acMask = 0;
        for (const auto& [position, value] : coded[b].ac) {
            block.coefficients[kCoefficientIndex[position]] = static_cast<int16_t>(value);
            // Without its bit a coefficient would break the rule that the mask names exactly the
            // non-zero AC positions.
            block.acMask |= uint64_t{1} << position;
        }
        entropy.JpegEncodeBlock(block, predictor, dc, ac);
        for (int s = 0; s < 64; ++s) {
            // 128 takes back the level shift, as JPEG codes samples centred on 0.
            double level = 128;
            for (int k = 0; k < 64; ++k)
                level += Basis(kCoefficientIndex[k], s) * block.coefficients[kCoefficientIndex[k]];
            const int grey = std::clamp(static_cast<int>(std::lround(level)), 0, 255);
            expected.At(8 * b + s % 8, s / 8) = RGB(grey, grey, grey);
        }
    }
    // The bits still held must be out, filled up with ones to a whole byte, before the end marker
    // is written.
    entropy.Flush(Padding::Ones);
    JpegWriteEnd(out);
    out.Flush();
    const File file(stream.Written().begin(), stream.Written().end());
    const File stuffed = {0xFF, 0x00};
    // Makes sure that the blocks did produce an 0xFF in the data, so that the zero byte stuffed
    // behind it was really put to the test.
    EXPECT_NE(std::search(file.begin() + scan, file.end(), stuffed.begin(), stuffed.end()), file.end());
    EXPECT_LE(test::MaxDifference(test::Djpeg(file), expected), 1);
}

// The packing keeps codes in a word and stores it whole; in 32-bit code a long code with its value may not fit beside
// the bits already held; the sizes of small values come from a table. Against a plain writer of one bit at a time:
// values up to the largest size of each class and beyond, runs of every length, blocks without AC, restart markers,
// stuffing and both scramble keys.
TEST(JpegEntropy, PacksTheBytesThatOneBitAtATimeGives) {
    // The reference coder. It gathers bits from the highest down and does a byte's work at a time,
    // with none of the shortcuts of EntropyWriter.
    class PlainBits {
    public:
        void Put(unsigned value, int length) {
            for (int i = length - 1; i >= 0; --i) Bit(value >> i & 1);
        }
        // Adds nothing when the last byte is already complete.
        void Pad() {
            while (count_ != 0) Bit(1);
        }
        File bytes;
        int stuffed = 0;

    private:
        void Bit(unsigned bit) {
            byte_ = byte_ << 1 | bit;
            if (++count_ < 8) return;
            bytes.push_back(static_cast<uint8_t>(byte_));
            // A zero follows each 0xFF of the coded data, so that a reader cannot take it for a
            // marker.
            if (byte_ == 0xFF) bytes.push_back(0), ++stuffed;
            byte_ = count_ = 0;
        }
        unsigned byte_ = 0;
        int count_ = 0;
    };
    struct Coder {
        HuffmanEncoder dc, ac;
        std::array<std::pair<unsigned, int>, 256> plainDc{}, plainAc{};
    };
    // Writes the code for run and size, then the value in that many bits. A negative value is
    // lowered by one and cut: 5 has size 3 and gives 101, while -5 becomes -6 and gives 010. A
    // value of 0 has size 0, so the code stands alone.
    const auto putValue = [](PlainBits& plain, const auto& codes, int run, int value) {
        const int size = std::bit_width(static_cast<unsigned>(std::abs(value)));
        const auto [code, length] = codes[run * 16 + size];
        plain.Put(code, length);
        plain.Put(static_cast<unsigned>(value < 0 ? value - 1 : value) & ((1u << size) - 1), size);
    };
    const JpegParams params = JpegSetDefaultParams(JpegVariantJfif, {8, 8}, Sampling::Halved2x2, 50);
    // And tables with every size up to 15, for values beyond those of valid blocks.
    HuffmanTable wideDc, wideAc;
    wideDc.counts[4] = 16;
    std::iota(wideDc.symbols.begin(), wideDc.symbols.begin() + 16, 0);
    // Takes the symbols that have a size, and of those without one only the end of block and the
    // run of 16 zeros: 240 + 2 = 242. All get codes of one length, and the count serves as the
    // index of the next free place.
    for (int symbol = 0; symbol < 256; ++symbol) {
        if (symbol % 16 != 0 || symbol == 0 || symbol == kLongestRun * 16) wideAc.symbols[wideAc.counts[7]++] = symbol;
    }
    const std::array<std::pair<const HuffmanTable&, const HuffmanTable&>, 3> tables = {{
        {params.HuffmanTableOf(params.components[0], TableClass::Dc),
         params.HuffmanTableOf(params.components[0], TableClass::Ac)},
        {params.HuffmanTableOf(params.components[1], TableClass::Dc),
         params.HuffmanTableOf(params.components[1], TableClass::Ac)},
        {wideDc, wideAc},
    }};
    std::vector<Coder> coders;
    for (const auto& [dc, ac] : tables) {
        Coder& coder = coders.emplace_back(HuffmanEncoder(dc), HuffmanEncoder(ac));
        // The plain codes are generated from the same tables that the encoders receive, so a
        // difference in the output must come from the packing.
        for (auto [table, codes] : {std::pair(&dc, &coder.plainDc), std::pair(&ac, &coder.plainAc)}) {
            JpegGenerateHuffmanCodes(
                *table, [&](unsigned symbol, unsigned code, int length) { (*codes)[symbol] = {code, length}; });
        }
    }
    std::mt19937 random(5);
    for (const uint8_t key : {uint8_t{0}, kContainerScramble}) {
        GrowingStream stream;
        ByteWriter out(stream);
        // The writer is told how many blocks may come between two commits, and the loop below has
        // to commit that often.
        constexpr int kBlocksBetweenCommits = 5;
        EntropyWriter entropy(out, key, kBlocksBetweenCommits);
        PlainBits plain;
        std::array<int, 3> predictors{}, plainPredictors{};
        for (int b = 0; b < 3000; ++b) {
            const int c = b % 3;
            const Coder& coder = coders[c];
            const bool wide = c == 2;
            const int largest =
                wide ? std::array{1023, 4095, INT16_MAX}[random() % 3] : std::array{1, 15, 255, 1023}[random() % 4];
            // 0 gives blocks without AC and 64 fills all 63 positions. As 64 is listed twice, two
            // blocks in five are full on average.
            const int chance = std::array{0, 1, 8, 64, 64}[random() % 5];  // in 64, of a non-zero AC coefficient
            // An ordinary DC lies in -1024 to 1023, so two differ by at most 2047, size 11. A wide
            // one lies in -16384 to 16383, and the difference of up to 32767 has size 15, the
            // largest in the wide table.
            const int dcRange = wide ? 1 << 15 : 1 << 11;
            Block block{};
            block.acMask = 0;
            block.coefficients[0] = static_cast<int16_t>(static_cast<int>(random() % dcRange) - dcRange / 2);
            for (int position = 1; position < kBlockSize; ++position) {
                if (static_cast<int>(random() % 64) >= chance) continue;
                const int magnitude = 1 + static_cast<int>(random() % largest);
                block.coefficients[kCoefficientIndex[position]] =
                    static_cast<int16_t>(random() % 2 ? magnitude : -magnitude);
                block.acMask |= uint64_t{1} << position;
            }
            entropy.JpegEncodeBlock(block, predictors[c], coder.dc, coder.ac);

            const int dc = block.coefficients[0];
            // std::exchange gives the DC of the previous block of this coder and stores the new
            // one in the same step. Each of the three coders has its own predictor.
            putValue(plain, coder.plainDc, 0, dc - std::exchange(plainPredictors[c], dc));
            int run = 0;
            for (int position = 1; position < kBlockSize; ++position) {
                const int value = block.coefficients[kCoefficientIndex[position]];
                if (value == 0) {
                    ++run;
                    continue;
                }
                // A code holds a run of at most 15, so longer ones are split: 35 zeros are written
                // as two runs of 16, and the value's own code carries the remaining 3.
                for (; run > kLongestRun; run -= kLongestRun + 1) putValue(plain, coder.plainAc, kLongestRun, 0);
                putValue(plain, coder.plainAc, run, value);
                run = 0;
            }
            // Only zeros at the end need an end of block; with a value in position 63 the block is
            // complete without it.
            if (run > 0) putValue(plain, coder.plainAc, 0, 0);

            if (b % kBlocksBetweenCommits == kBlocksBetweenCommits - 1) entropy.Commit();
            // After blocks 699, 1399, 2099 and 2799 come the markers 0 to 3. The marker itself is
            // not stuffed, and the predictors of both coders start again from 0 behind it.
            if (b % 700 == 699) {
                entropy.JpegWriteMarker(static_cast<uint8_t>(kRst0 + b / 700));
                plain.Pad();
                plain.bytes.insert(plain.bytes.end(), {kMarkerPrefix, static_cast<uint8_t>(kRst0 + b / 700)});
                predictors = plainPredictors = {};
            }
        }
        entropy.Flush(Padding::Ones);
        plain.Pad();
        out.Flush();
        // The key goes over the finished bytes, so stuffing is decided on the plain data, and the
        // stuffed zeros and the markers are scrambled too.
        for (uint8_t& byte : plain.bytes) byte ^= key;
        // Guards the test itself: random data with hardly any 0xFF would prove little about
        // stuffing.
        EXPECT_GT(plain.stuffed, 100);
        ASSERT_EQ(File(stream.Written().begin(), stream.Written().end()), plain.bytes) << int{key};
    }
}

// ---- Bands and tiles ----

JpegParams ParamsFor(JpegVariant variant, Size size, Size tile = {kOneTile, kOneTile},
                     Sampling sampling = Sampling::Halved2x2) {
    JpegParams params = JpegSetDefaultParams(variant, size, sampling, 10);
    // A tile of kOneTile in a direction means that the picture is not divided that way.
    params.tileSize = tile;
    return params;
}

TEST(JpegGeometry, ChoosesTheBand) {
    struct Case {
        Size tile;
        BandRequest request;
        Size band;
        int status = StatusOk;
    };
    constexpr Size kWhole = {kOneTile, kOneTile}, kTile = {32, 32};
    int number = 0;
    // The picture is 100 by 70 with MCUs of 16 by 16. A request for 500 by 47 is cut to the full
    // width and two rows of MCUs, 100 by 32. One of 99 by 80 falls short of the full width, so it
    // gets 96 columns and a single row of MCUs. A buffer of 48 * 16 * 5 bytes holds five MCUs of
    // three bytes a pixel, 80 by 16; in tiles of 96 it shrinks to 48 so that bands divide the tile
    // evenly.
    for (const auto& [tile, request, band, status] : {
             Case{kWhole, {{100, 16}}, {100, 16}},
             Case{kWhole, {{500, 47}}, {100, 32}},
             Case{kWhole, {{100, 80}}, {100, 70}},
             Case{kWhole, {{99, 80}}, {96, 16}},
             Case{kTile, {{70, 40}}, {64, 32}},
             Case{kTile, {{100, 69}}, {100, 64}},
             Case{kTile, {{}, 300 * 70}, {100, 70}},
             Case{kTile, {{}, 300 * 65}, {100, 64}},
             Case{kTile, {{}, 96 * 32 * 2}, {64, 32}},
             Case{kTile, {{}, 96 * 31}, {32, 16}},
             Case{kWhole, {{}, 48 * 16 * 5}, {80, 16}},
             Case{{96, 32}, {{}, 48 * 16 * 5}, {48, 16}},  // two equal bands to a tile
             Case{kWhole, {{}, 48 * 16 - 1}, {}, ErrJpegBandSize},
             Case{kWhole, {{100, 8}}, {}, ErrJpegBandSize},
             Case{kWhole, {}, {}, ErrJpegBandSize},
             Case{{24, 32}, {{100, 16}}, {}, ErrJpegTileSize},
             Case{{32, 0}, {{100, 16}}, {}, ErrJpegTileSize},
         }) {
        // A refused request ends before the assignment, so the size stays empty, as the failing
        // cases expect.
        Size chosen;
        EXPECT_EQ(
            Guard([&] { chosen = Geometry(ParamsFor(JpegVariantTiff, {100, 70}, tile), request, 24).BandSize(); }),
            status)
            << number;
        EXPECT_EQ(chosen, band) << number++;
    }
}

// Each band is handed over in a buffer of just its size.
File Encoded(const Image& image, const JpegParams& params, BandRequest request, const JfifExtras& extras = {}) {
    GrowingStream file;
    ByteWriter out(file);
    Encoder encoder(out, params, PixelLayout::Bgr, request);
    // Only a TIFF file has a page. Its directory goes out before the coded data, but the arrays of
    // the tiles can be written only after the last band, when the encoder knows them.
    std::optional<tiff::PageWriter> page;
    if (params.variant == JpegVariantTiff)
        TiffJpegWriteIfd(page.emplace(out, tiff::Placement::NewFile), params, Comments::None);
    if (params.variant == JpegVariantJfif) JpegWriteHeaders(out, params, extras);
    while (!encoder.Done()) {
        const Rect band = encoder.Band();
        File pixels(3 * band.Width() * band.Height());
        for (int i = 0; i < band.Width() * band.Height(); ++i) {
            // band is in coordinates of the picture, while the buffer starts at 0 for each band.
            const COLORREF color = image.At(band.left + i % band.Width(), band.top + i / band.Width());
            DirectPixel<24, OrderBgr>::Put(pixels.data(), i, ToRgb(color));
        }
        encoder.JpegCompressRows(pixels, 3 * band.Width());
    }
    // Once the last band is in, the encoder must refuse more rows and write nothing further.
    EXPECT_EQ(Guard([&] { encoder.JpegCompressRows({}, 0); }), ErrJpegNotRunning);
    page ? TiffJpegWriteTileArrays(*page, encoder.Tiles()) : JpegWriteEnd(out);
    out.Flush();
    return {file.Written().begin(), file.Written().end()};
}

// Beyond its last column and line, a picture is coded as if these were repeated to whole MCUs.
TEST(JpegEngine, EdgesRepeatTheLastColumnAndLine) {
    const Image photo = test::Photograph(21, 13);
    // The padded size depends on the MCU: 21 by 13 becomes 24 by 16 in grey and 32 by 16 with 2x2
    // sampling.
    for (const Sampling sampling : {Sampling::Grey, Sampling::Halved2x1, Sampling::Full, Sampling::Halved2x2}) {
        const JpegParams params = ParamsFor(JpegVariantJfif, {21, 13}, {kOneTile, kOneTile}, sampling);
        const Size mcu = JpegCheckSamplingFactors(params);
        Image padded{RoundUp(21, mcu.width), RoundUp(13, mcu.height)};
        for (int i = 0; i < padded.width * padded.height; ++i)
            padded.pixels.push_back(photo.At(std::min(i % padded.width, 20), std::min(i / padded.width, 12)));
        const File file = Encoded(photo, params, {{21, 13}});
        const Size size = {padded.width, padded.height};
        const File whole = Encoded(padded, ParamsFor(JpegVariantJfif, size, {kOneTile, kOneTile}, sampling), {size});
        // The headers differ in the recorded size, so only what follows from the start of the scan
        // is compared. That the scans begin at the same place shows that the headers are equally
        // long.
        const size_t scan = test::Find(file, 0xDA);
        ASSERT_EQ(scan, test::Find(whole, 0xDA));
        EXPECT_EQ(test::Slice(file, scan), test::Slice(whole, scan)) << static_cast<int>(sampling);
    }
}

// The stored number of each pixel of the region, as the last pass leaves it.
struct Decoded : Image {
    Decoded(const File& file, const DecodeOptions& options) {
        MemoryStream stream(file);
        ByteReader in(stream);
        JpegParams params = JpegOpenReader(in);
        const auto decoder = MakeOwned<Decoder>(in, params, options);
        width = std::min(options.region.right, params.size.width) - options.region.left;
        height = std::min(options.region.bottom, params.size.height) - options.region.top;
        pixels.resize(width * height);
        const int bits = BitsOf(options.layout), stride = RowBytes(decoder->BandSize().width, bits);
        // The filling shows which bytes the decoder leaves alone. Packed expects it in the fourth
        // byte of 32-bit pixels.
        File lines(stride * decoder->BandSize().height, 0xEE);
        // An empty result ends the loop. When the display mode asks for several passes the same
        // bands come again, and each pass overwrites the pixels of the one before.
        while (const auto band = decoder->JpegDecompressRows(lines, stride)) {
            bands.push_back(*band);
            for (int i = 0; i < band->Width() * band->Height(); ++i) {
                const int x = i % band->Width(), y = i / band->Width();
                // Bands are given relative to the region. Four-bit pixels are fetched with the two
                // of each byte swapped, index 1 for x = 0 and index 0 for x = 1.
                At(band->left + x, band->top + y) =
                    WithDepth(bits, [&](auto pixel) { return pixel.Get(&lines[y * stride], bits == 4 ? x ^ 1 : x); });
            }
        }
    }

    std::vector<Rect> bands;
};

TEST(JpegEngine, AnyTilingAndBandGiveTheSamePixels) {
    const Image photo = test::Photograph(100, 70);
    const File plain = Encoded(photo, ParamsFor(JpegVariantJfif, {100, 70}), {{100, 70}});
    const Image expected = Decoded(plain, {.band = {{100, 70}}});
    for (const Size tile : {Size{kOneTile, kOneTile}, Size{kOneTile, 32}, Size{48, 48}, Size{96, 16}}) {
        JpegParams params = ParamsFor(JpegVariantTiff, {100, 70}, tile);
        // One of the tilings also has restart markers, which may not change the pixels either.
        params.restartInterval = tile.height == 48 ? 2 : 0;
        const File file = Encoded(photo, params, {{100, 70}});
        for (const Size band : {Size{16, 16}, Size{40, 16}, Size{48, 32}, Size{99, 48}, Size{100, 48}}) {
            SCOPED_TRACE(testing::PrintToString(std::tuple(tile.width, tile.height, band.width, band.height)));
            // The size of the bands is only a matter of memory: the file must come out the same
            // byte for byte.
            EXPECT_EQ(Encoded(photo, params, {band}), file);
            // Turned into a plain Image so that the comparison leaves out the list of bands, which
            // does differ.
            EXPECT_EQ(Image(Decoded(file, {.band = {band}})), expected);
        }
        EXPECT_EQ(test::Shown(file), test::Shown(plain));
    }
}

TEST(JpegEngine, ATileMayBeWiderThanThePicture) {
    const Image photo = test::Photograph(64, 32);
    File file = Encoded(photo, ParamsFor(JpegVariantTiff, {64, 32}), {{64, 32}});
    const Image whole = test::Shown(file);
    // The value lies behind 8 bytes of file header, 2 of entry count, the first entry of 12 and 8
    // bytes of its own entry. Widths of 64 and 20 fit the low byte, so one byte is enough, and the
    // tile remains 64 wide.
    file[30] = 20;  // ImageWidth
    const Image part = test::Shown(file);
    ASSERT_EQ(part.width, 20);
    for (int i = 0; i < 20 * 32; ++i) ASSERT_EQ(part.pixels[i], whole.At(i % 20, i / 20));
}

TEST(JpegEngine, RestartMarkersFollowEveryIntervalAndExtrasHaveTheirPlace) {
    const Image photo = test::Photograph(80, 32);
    JpegParams params = ParamsFor(JpegVariantJfif, {80, 32});
    const File plain = Encoded(photo, params, {{80, 16}});
    // An MCU covers 16 by 16 pixels, so 80 by 32 has ten, and each of them is an interval.
    params.restartInterval = 1;
    const File app1 = {1, 2}, comment = {3};
    const File file = Encoded(photo, params, {{80, 16}}, {.app1 = app1, .comment = comment});
    EXPECT_EQ(test::Djpeg(file), test::Djpeg(plain));
    // Markers are numbered modulo 8, so the tenth, number 9, is 0xD1. It stands even behind the
    // last MCU, right before the end marker.
    EXPECT_EQ(test::Slice(file, file.size() - 4), (File{0xFF, 0xD1, 0xFF, 0xD9}));
    // The first comment, 0xFE, is the library's signature and the second is the caller's. The
    // caller's APP1 and comment come after the quantisation tables and the restart interval, but
    // before the Huffman tables.
    EXPECT_EQ(test::SegmentCodes(file), (std::vector{0xE0, 0xFE, 0xDB, 0xDD, 0xE1, 0xFE, 0xC4, 0xC0, 0xDA}));

    MemoryStream stream(file);
    ByteReader in(stream);
    std::vector<File> seen;
    JpegOpenReader(in, [&](int, ByteView bytes) { seen.emplace_back(bytes.begin(), bytes.end()); });
    // The callback gets the signature, the APP1 data and the comment in the order of the file; the
    // JFIF segment 0xE0 is not passed on.
    EXPECT_EQ(seen, (std::vector{File(kSignature.begin(), kSignature.end()), app1, comment}));
}

// The engine codes at most kMaxSpanWidth pixels at a time; an interval goes on from one span to the next, and a marker
// follows each of the 69 MCUs that ends one.
TEST(JpegEngine, RestartIntervalsRunAcrossSpans) {
    const Image photo = test::Photograph(1100, 16);
    JpegParams params = ParamsFor(JpegVariantJfif, {1100, 16});
    const File plain = Encoded(photo, params, {{1100, 16}});
    const Image shown = test::Shown(plain), theirs = test::Djpeg(plain);
    // 69 MCUs make 23 intervals of 3, 9 of 7 with 6 MCUs left over, and one of 69.
    for (const int interval : {3, 7, 69}) {
        params.restartInterval = interval;
        const File file = Encoded(photo, params, {{1100, 16}});
        int markers = 0;
        // The mask accepts 0xD0 to 0xD7, the eight restart markers. An 0xFF of the data has a zero
        // behind it and is not counted.
        for (size_t at = test::Find(file, 0xDA); at + 1 < file.size(); ++at)
            markers += file[at] == 0xFF && (file[at + 1] & 0xF8) == 0xD0;
        EXPECT_EQ(markers, 69 / interval) << interval;
        EXPECT_EQ(test::Djpeg(file), theirs) << interval;
        EXPECT_EQ(test::Shown(file), shown) << interval;
    }
}

TEST(JpegEngine, EqualTablesAreSharedAndBadOnesRefused) {
    JpegParams params = ParamsFor(JpegVariantJfif, {16, 16});
    std::vector<TableSet> sets(3, JpegGetDefaultTables(1));
    // Only the quantisation table of the third component differs, so it needs a second slot, while
    // the other tables stay shared in slot 0.
    sets[2].baseQuant.fill(100);
    SetTables(params, sets);
    EXPECT_EQ(std::tuple(params.components[1].quantSlot, params.components[2].quantSlot, params.components[2].acSlot),
              std::tuple(0, 1, 0));
    const Image image = test::Gradients(16, 16);
    EXPECT_GT(test::Psnr(test::Djpeg(Encoded(image, params, {{16, 16}})), image), 22);

    // Reads sets by reference, so each call sees the changes made up to then.
    const auto status = [&] { return Guard([&] { SetTables(params, sets); }); };
    // Changing a different symbol in two of the sets leaves three distinct AC tables, one more
    // than the two that baseline JPEG has room for.
    sets[0].ac.symbols[0] = sets[1].ac.symbols[1] = 9;
    EXPECT_EQ(status(), ErrJpegAcTableCount);
    // The faults are added and not undone, so each status also shows the order of the checks: the
    // quantisation tables come first, then the number of DC tables, then that of AC tables.
    sets[0].dc.symbols[0] = sets[1].dc.symbols[1] = 9;
    EXPECT_EQ(status(), ErrJpegDcTableCount);
    sets[0].baseQuant[5] = 0;
    EXPECT_EQ(status(), ErrJpegQuantTable);
    const QuantTable& base = JpegGetDefaultTables(0).baseQuant;
    const QuantTable neutral = JpegScaleQuantTable(base, 50);
    // Factor 50 keeps the values, but the result is in zig-zag order while the base table is in
    // rows.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(neutral[i], base[kZigZag[i]]) << i;
    EXPECT_EQ(JpegScaleQuantTable(base, 255)[63], 504);
    QuantTable least;
    least.fill(2);
    // At the smallest factor the steps stop at 2, so none becomes 1 or 0.
    EXPECT_EQ(JpegScaleQuantTable(base, 1), least);
    // Factors run from 1 to 255, and both neighbours of that range are refused.
    EXPECT_EQ(Guard([&] { JpegScaleQuantTable(base, 0); }), ErrJpegFactor);
    EXPECT_EQ(Guard([&] { JpegScaleQuantTable(base, 256); }), ErrJpegFactor);

    // A DC table needs a code; an AC table without any passes the check.
    EXPECT_EQ(Guard([] { JpegCheckTable(HuffmanTable{}, TableClass::Dc); }), ErrJpegDcTable);
    EXPECT_EQ(Guard([] { JpegCheckTable(HuffmanTable{}, TableClass::Ac); }), StatusOk);
}

// ---- Regions, layouts and passes ----

uint32_t Packed(PixelLayout layout, bool grey, Rgb color, int threshold) {
    const auto [red, green, blue] = color;
    // Shifts a level by the dither threshold before its low bits are dropped: a threshold of 128
    // changes nothing, and 0 lowers the level by 16. The clamp keeps the result in a byte.
    const auto moved = [&](int level) { return std::clamp(level + threshold / 8 - 16, 0, 255); };
    // One bit a channel, with red lowest. In the 16-colour layout black stays 0 and the others
    // move up by 8, so white, with all three lit, is 15.
    const int lit = (blue > threshold ? 4 : 0) + (green > threshold ? 2 : 0) + (red > threshold ? 1 : 0);
    switch (layout) {
        case PixelLayout::Nibbles: return lit == 0 ? 0 : lit + 8;
        // Grey pictures keep their level as it is, undithered. Colours get three bits of red,
        // three of green and two of blue from the top down, so a level of 255 in each gives 0xFF.
        case PixelLayout::Bytes:
            return grey ? red : (moved(red) & 0xE0) | (moved(green) >> 3 & 0x1C) | moved(blue) >> 6;
        // Five bits a channel with red on top; the highest bit of the word remains 0.
        case PixelLayout::Words: return red >> 3 << 10 | green >> 3 << 5 | blue >> 3;
        default: return (layout == PixelLayout::Bgr ? 0 : 0xEEu << 24) | red << 16 | green << 8 | blue;
    }
}

TEST(JpegEngine, ARegionInAnyLayoutIsThatPartOfThePicture) {
    for (const char* options : {"-sample 2x1", "-sample 2x1 -progressive", "-grayscale"}) {
        const File file = test::Cjpeg(test::Photograph(100, 70), options);
        const Image whole = test::Shown(file);
        for (const int bits : {4, 8, 16, 24, 32}) {
            // The values of PixelLayout are the numbers of bits, so the cast is exact.
            const auto layout = static_cast<PixelLayout>(bits);
            // Two pixels share a byte at 4 bits, so the region must begin in an even column there;
            // the odd left edge of 3 is refused below.
            const Rect region = {bits == 4 ? 22 : 21, 30, 75, 999};
            const Decoded part(file, {layout, {{48, 8}}, region});
            EXPECT_EQ(part.bands[0], (Rect{0, 0, 48 - region.left, 2}));
            Image expected = part;
            for (int i = 0; i < std::ssize(expected.pixels); ++i) {
                // The threshold is looked up by the place in the picture, not in the region, so a
                // part has the same dither pattern as the whole.
                const int x = region.left + i % part.width, y = region.top + i / part.width;
                expected.pixels[i] =
                    Packed(layout, options[1] == 'g', ToRgb(whole.At(x, y)), kOrderedDitherMatrix[y % 8][x % 8]);
            }
            EXPECT_EQ(Image(part), expected) << options << " at " << bits;
        }
        EXPECT_EQ(Guard([&] { Decoded(file, {PixelLayout::Nibbles, {{48, 8}}, {3, 0}}); }), ErrJpegRegion);
        // The last line is 69, so a region that starts at 70 is empty and refused.
        EXPECT_EQ(Guard([&] { Decoded(file, {PixelLayout::Bgr, {{48, 8}}, {0, 70}}); }), ErrJpegRegion);
    }
}

TEST(JpegEngine, TheDisplayModeChoosesThePasses) {
    const File file = test::Cjpeg(test::Photograph(32, 32), "-progressive");  // of ten scans
    const Image finished = Decoded(file, {.band = {{32, 32}}});
    for (const auto& [mode, passes] : {std::pair{DisplayMode::None, 1u},
                                       {DisplayMode::Outline, 2u},
                                       {DisplayMode::Stages, 4u},
                                       {DisplayMode::EveryScan, 10u}}) {
        const Decoded decoded(file, {.band = {{32, 32}}, .display = mode});
        // The band is as large as the picture, so each pass hands over exactly one and their
        // number is that of the passes.
        EXPECT_EQ(decoded.bands.size(), passes);
        // Whatever was shown on the way, the last pass must leave the same pixels as decoding
        // without display.
        EXPECT_EQ(Image(decoded), finished);
    }
}

}  // namespace
}  // namespace mivo::jpeg
