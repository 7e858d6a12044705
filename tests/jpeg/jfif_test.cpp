// JFIF against cjpeg and djpeg, and the marker reader on files that they would not write.
#include <gtest/gtest.h>

#include <algorithm>

#include "helpers.h"

namespace mivo::test {
namespace {

using namespace std::string_view_literals;

constexpr int kSof0 = 0xC0, kSof2 = 0xC2, kDht = 0xC4, kRst0 = 0xD0, kSos = 0xDA, kDqt = 0xDB, kDnl = 0xDC, kDri = 0xDD;
constexpr int kApp0 = 0xE0, kApp14 = 0xEE, kCom = 0xFE;

File Text(std::string_view text) {
    return {text.begin(), text.end()};
}

// The last quarter of its rows made plain.
Image AboveAMargin(Image picture) {
    std::fill(picture.pixels.end() - picture.width * (picture.height / 4), picture.pixels.end(), RGB(200, 180, 120));
    return picture;
}

File Adobe(int transform) {
    return Segment(kApp14, FileBuilder().Text("Adobe").U8({0, 100, 0, 0, 0, 0, transform}));
}

TEST(JfifLoad, AgreesWithDjpeg) {
    const Image photo = Photograph(533, 43);  // wider than the decoder takes at once
    for (const char* options : {
             "-sample 1x1 -quality 100",
             "-sample 2x1",
             "-sample 1x2",
             "-sample 2x2 -quality 98 -optimize",
             "-sample 4x1",
             "-sample 1x4",
             "-sample 4x2",
             "-sample 2x4",
             "-sample 2x2,2x1,1x2",
             "-sample 1x1,2x2,1x1",
             "-quality 3",  // 16-bit quantisers
             "-grayscale",
             "-grayscale -sample 2x2",
             "-grayscale -sample 2x1 -progressive",
             "-restart 1B",
             "-restart 5B",  // intervals that run on from one span to the next
             "-restart 7B -progressive",
             "-restart 1 -sample 2x1 -scans <(echo '2; 0; 1;')",
             "-scans <(echo '0; 1 2;')",
             "-progressive -quality 100 -sample 1x1",
             "-progressive -quality 30 -sample 4x2",
             "-grayscale -scans <(echo '0:0-0,0,2; 0:9-63,0,3; 0:1-8,0,0; 0:9-63,3,2; 0:0-0,2,1; 0:9-63,2,1;"
             " 0:9-30,1,0; 0:0-0,1,0; 0:31-63,1,0;')",
         }) {
        const File file = Cjpeg(photo, options);
        EXPECT_LE(MaxDifference(Shown(file), Djpeg(file)), 4) << options;
    }
}

// Noise and hard edges in pure colours take the 16-bit arithmetic to its limits, in both directions.
TEST(Jfif, ExtremePicturesDoNotOverflow) {
    Image image{256, 160};
    unsigned noise = 1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            noise = noise * 1664525 + 1013904223;
            const int frequencies = y / 8 % 8 * 8 + x / 8 % 8;
            const bool high = std::cos((2 * x + 1) * (frequencies % 8) * 0.19635) *
                                  std::cos((2 * y + 1) * (frequencies / 8) * 0.19635) >
                              0;
            const COLORREF ink = x < 64 ? 0xFFFFFF : x < 128 ? 0xFF0000 : 0x0000FF;
            image.pixels.push_back(y >= 128            ? (noise >> 12 & 0x010101) * 255
                                   : high != (y >= 64) ? ink
                                                       : ink ^ 0xFFFFFF);
        }
    }
    for (const char* options :
         {"-sample 1x1 -quality 100", "-sample 1x1 -quality 100 -optimize", "-sample 1x1 -quality 10",
          "-sample 1x1 -quality 1", "-sample 1x1 -quality 1 -baseline"}) {
        const File file = Cjpeg(image, options);
        EXPECT_LE(MaxDifference(Shown(file), Djpeg(file)), 4) << options;
    }
    Bitmap bitmap = FromImage(image);
    EXPECT_LE(MaxDifference(Djpeg(Saved(bitmap, FmtJfif, 24, 2)), image), 10);
}

TEST(JfifSave, IsAsGoodAsCjpegWithTheSameTables) {
    struct Case {
        int format, bits, quality;
        const char* options;
    };
    const Image photo = Photograph(533, 91);
    for (const auto& [format, bits, quality, options] : {
             Case{FmtJfif, 24, 2, "-sample 1x1"},
             Case{FmtJfif, 24, 255, "-sample 1x1"},
             Case{FmtJfif2x1, 24, 25, "-sample 2x1"},
             Case{FmtJfif2x2, 24, 10, "-sample 2x2"},
             Case{FmtJfif2x2, 24, 140, "-sample 2x2"},
             Case{FmtJfif2x2, 8, 50, "-grayscale"},
         }) {
        SCOPED_TRACE(std::string(options) + " at " + std::to_string(quality));
        Bitmap bitmap = FromImage(photo, {bits == 8 ? BitsGrey : bits});
        const Image original = ImageOf(bitmap);
        const File ours = Saved(bitmap, format, bits, quality);
        WriteFileBytes("ours.jpg", ours);
        MustRun("djpeg -verbose -verbose ours.jpg 2>&1 >/dev/null | grep -A8 'Define Quant' | grep '^ ' >tables");
        const File theirs = Cjpeg(original, std::string("-qtables tables -quality 50 ") + options);
        EXPECT_GT(Psnr(Djpeg(ours), original), Psnr(Djpeg(theirs), original) - 0.3);
        EXPECT_LT(ours.size(), theirs.size() * 1.02 + 40);
    }
}

TEST(JfifSave, WritesItsSegmentsInOrderWithTheStandardTables) {
    Bitmap bitmap = FromImage(Gradients(19, 11));
    bitmap.XResolution = 300;
    bitmap.YResolution = 72;
    const File ours = Saved(bitmap, FmtJfif2x1, 24, 50);
    const File theirs = Cjpeg(Gradients(19, 11), "-quality 50 -sample 2x1");
    const auto body = [&](int code, int skip) {
        size_t at = Find(theirs, code);
        while (skip-- > 0) at = Find(theirs, code, at + 1);
        return Slice(theirs, at + 4, at + 2 + theirs[at + 2] * 256 + theirs[at + 3]);
    };
    FileBuilder expected;
    expected.U8({0xFF, 0xD8})
        .Append(Segment(kApp0, FileBuilder().BigEndian().Text("JFIF\0"sv).U8({1, 0, 1}).U16({300, 72, 0})))
        .Append(Segment(kCom, Text("MIVO Imagingworks Inc. V1.01\0"sv)))
        .Append(Segment(kDqt, FileBuilder().Append(body(kDqt, 0)).Append(body(kDqt, 1))))
        .Append(Segment(
            kDht,
            FileBuilder().Append(body(kDht, 0)).Append(body(kDht, 2)).Append(body(kDht, 1)).Append(body(kDht, 3))))
        .Append(Segment(kSof0, body(kSof0, 0)))
        .Append(Segment(kSos, body(kSos, 0)));
    EXPECT_EQ(Slice(ours, 0, expected.size()), File(expected));

    const FileInfoRecord info = InfoOf(ours);
    EXPECT_EQ(std::tuple(info.XResolution, info.YResolution, info.ImageBytes, info.ColourOrder),
              std::tuple(300, 72, 60u * 11, OrderBgr));
    EXPECT_STREQ(info.Compression, "JPEG");
}

TEST(JfifSave, ARowSourceInColourIsSavedAsGreyAtEightBits) {
    Bitmap picture = FromImage(Gradients(40, 24));
    const auto supply = [](BitmapRecord* bitmap, unsigned char* buffer, int row, int, void*) {
        MV_GetBitmapRow(bitmap, buffer, row, bitmap->BytesPerLine);
        return int{StatusOk};
    };
    ASSERT_EQ(MV_SaveFile("grey.jpg", &picture, FmtJfif, 8, 5, 0, supply, nullptr), StatusOk);
    EXPECT_EQ(ReadFileBytes("grey.jpg"), Saved(picture, FmtJfif, 8, 5));
}

TEST(JpegSave, RefusalsLeaveTheFileAlone) {
    struct Case {
        int format, width, height, quality, status;
    };
    const PageOption append(2);
    Bitmap page = FromImage(Gradients(8, 8));
    const File before = Saved(page, FmtTiffJpeg, 24, 20);
    WriteFileBytes("old", before);
    for (const Case& c : {
             Case{FmtJfif, 8, 8, 1, ErrQuality},
             Case{FmtJfif2x2, 8, 8, -1, ErrQuality},
             Case{FmtTiffJpeg, 8, 8, 256, ErrQuality},
             Case{FmtMivoJpeg, 8, 8, -10, ErrQuality},
             Case{FmtMivoJpegAlt, 8, 8, 256, ErrQuality},
             Case{FmtJfif, 65536, 1, 20, ErrBadImageSize},
             Case{FmtMivoJpeg, 1, 65536, 20, ErrBadImageSize},
             Case{FmtMivoJpeg, 8, 1, 150, ErrJpegEmpty},
         }) {
        Bitmap bitmap;
        MV_CreateBitmap(&bitmap, AllocTypeDefault, c.width, c.height, 24, OrderBgr, nullptr, ViewTopDown);
        EXPECT_EQ(MV_SaveBitmap("old", &bitmap, c.format, 24, c.quality), c.status) << c.format << " at " << c.quality;
        EXPECT_EQ(ReadFileBytes("old"), before);
    }
}

TEST(JpegSave, VeryLongPicturesAreCodedWhole) {
    struct Case {
        int format, width, height;
    };
    for (const auto [format, width, height] :
         {Case{FmtJfif2x2, 65535, 2}, Case{FmtMivoJpeg, 2, 65535}, Case{FmtTiffJpeg, 66001, 1}}) {
        Image steps{width, height};  // of flat blocks, each of which shows where it lies
        for (int i = 0; i < width * height; ++i) {
            steps.pixels.push_back((i % width / 8 + i / width / 8) * 7 % 251 * 0x010101);
        }
        Bitmap bitmap = FromImage(steps);
        EXPECT_LE(MaxDifference(Shown(Saved(bitmap, format, 24, 20)), steps), 1) << format;
    }
}

struct Alteration {
    std::string what;
    File file;
    int status = StatusOk;
};

void ExpectOutcomes(const File& original, const std::vector<Alteration>& alterations) {
    const Image image = Shown(original);
    for (const auto& [what, file, status] : alterations) {
        Bitmap bitmap;
        EXPECT_EQ(Load(file, bitmap), status) << what;
        if (bitmap.Flags & BmpFlagAllocated) {
            EXPECT_EQ(ImageOf(bitmap), image) << what;
        }
    }
}

File With(File file, std::initializer_list<std::pair<size_t, int>> changes) {
    for (const auto& [at, value] : changes) file.at(at) = static_cast<uint8_t>(value);
    return file;
}

TEST(JfifLoad, ToleratesOddHeadersAndRefusesBadOnes) {
    const File file = Cjpeg(Photograph(40, 24), "-sample 2x1");
    const size_t dqt = Find(file, kDqt), sof = Find(file, kSof0), dht = Find(file, kDht), sos = Find(file, kSos);
    const auto before = [&](size_t at, const File& inserted) { return Spliced(file, at, 0, inserted); };
    const File heightless = With(file, {{sof + 6, 0}});
    ExpectOutcomes(
        file, {
                  {"a prefix of zeros", before(0, File(100))},
                  {"too long a prefix", before(0, File(5000)), ErrBadFormat},
                  {"the prefix hs", before(0, Text("hsi1...."))},
                  {"the prefix 18 9C", before(0, {0x18, 1, 0x9C, 2})},
                  {"the prefix 18 alone", before(0, {0x18, 1, 0x9D, 2}), ErrBadFormat},
                  {"a comment for SOI", Spliced(file, 0, 2, Segment(kCom, Text("hello")))},
                  {"fill and a stray zero", before(dqt, {0, 0xFF, 0xFF})},
                  {"a comment that is longer than it says",
                   before(dqt, FileBuilder().Append(Segment(kCom, Text("abc"))).Text("defgh"))},
                  {"a comment that is shorter", before(dqt, {0xFF, kCom, 0, 12, 'a'})},
                  {"a reserved segment", before(dqt, {0xFF, 0xF3, 9, 9, 9})},
                  {"Huffman counts that run into a marker", With(file, {{dht + 20, 1}})},
                  {"the height in DNL", Spliced(heightless, sos, 0, Segment(kDnl, {0, 24}))},
                  {"components from 0",
                   With(file, {{sof + 10, 0}, {sof + 13, 1}, {sof + 16, 2}, {sos + 5, 0}, {sos + 7, 1}, {sos + 9, 2}})},
                  {"Adobe YCbCr", before(dqt, Adobe(1))},
                  {"an interval without markers", before(sos, Segment(kDri, {0, 2}))},
                  {"no EOI", Slice(file, 0, file.size() - 2)},
                  {"Adobe RGB", before(dqt, Adobe(0)), ErrBadFormat},
                  {"no height", heightless, ErrJpegEmpty},
                  {"no scan", Spliced(file, sos + 1, 1, {0xD9}), ErrBadFormat},
                  {"arithmetic coding", With(file, {{sof + 1, 0xC9}}), ErrBadFormat},
                  {"12 bits", With(file, {{sof + 4, 12}}), ErrBadFormat},
                  {"16 bits", With(file, {{sof + 4, 16}}), ErrBadFormat},
                  {"a component numbered 7", With(file, {{sof + 13, 7}}), ErrBadFormat},
                  {"quantiser table 4", With(file, {{dqt + 4, 4}}), ErrBadFormat},
                  {"Huffman table 2", With(file, {{dht + 4, 2}}), ErrBadFormat},
                  {"more than 256 symbols", With(file, {{dht + 20, 250}}), ErrBadFormat},
                  {"a factor of 3", With(file, {{sof + 11, 0x31}}), ErrJpegSampling},
                  {"18 blocks to an MCU", With(file, {{sof + 11, 0x44}}), ErrJpegSampling},
                  {"a zero quantiser", With(file, {{dqt + 9, 0}}), ErrJpegQuantTable},
                  {"an undefined quantiser", With(file, {{sof + 12, 200}}), ErrJpegQuantTable},
                  {"DC selector 9", With(file, {{sos + 6, 0x90}}), ErrJpegDcTable},
                  {"AC selector 9", With(file, {{sos + 6, 0x09}}), ErrJpegAcTable},
                  {"more codes than their length has", With(file, {{dht + 5, 3}, {dht + 7, 2}}), ErrJpegDcTable},
                  {"a code of all ones", With(file, {{dht + 12, 2}, {dht + 13, 0}}), ErrJpegDcTable},
                  {"a code that the table lacks", before(sos + 14, {0xFF, 0, 0xFF, 0}), ErrJpegData},
                  {"EOI too early", Spliced(file, file.size() - 12, 10, {}), ErrJpegData},
              });
}

// A comment or application segment whose length field is 0 or 1 ends after that field, as djpeg reads it.
TEST(JfifLoad, SegmentsSkippedByALengthBelowTwoEndAfterIt) {
    const File file = Cjpeg(Photograph(40, 24), "-progressive -sample 2x1");
    const size_t dqt = Find(file, kDqt), second = Find(file, kSos, Find(file, kSos) + 1);
    const Image shown = Djpeg(file);
    std::vector<Alteration> alterations;
    for (const int code : {kCom, kApp0, kApp0 + 1, kApp14}) {
        for (const int length : {0, 1}) {
            const File segment = {0xFF, static_cast<uint8_t>(code), 0, static_cast<uint8_t>(length)};
            const std::string what = "segment " + std::to_string(code) + " of length " + std::to_string(length);
            alterations.push_back({what + " before the tables", Spliced(file, dqt, 0, segment)});
            alterations.push_back({what + " between scans", Spliced(file, second, 0, segment)});
        }
    }
    for (const Alteration& alteration : alterations) EXPECT_EQ(Djpeg(alteration.file), shown) << alteration.what;
    ExpectOutcomes(file, alterations);
}

TEST(JfifLoad, RestartMarkers) {
    const File file = Cjpeg(Photograph(40, 24), "-restart 1B");
    const size_t first = Find(file, kRst0), second = Find(file, kRst0 + 1);
    ExpectOutcomes(file, {
                             {"unannounced", Spliced(file, Find(file, kDri), 6, {})},
                             {"behind fill", Spliced(file, first, 0, {0xFF, 0xFF})},
                             {"behind a stray byte", Spliced(file, first, 0, {0x55})},
                             {"a short interval", Spliced(file, second - 5, 5, {}), ErrJpegData},
                             {"a lost interval", Spliced(file, first, second - first, {}), ErrJpegData},
                         });

    // A writer may announce restarts and leave their markers out. The intervals then run on to the end, also where the
    // last is a flat block or two that start in the last byte and take fewer bits than a byte.
    const auto announced = [](const File& markerless, uint8_t interval) {
        return Spliced(markerless, Find(markerless, kSos), 0, Segment(kDri, {0, interval}));
    };
    for (int grey = 0; grey <= 255; grey += 5) {
        SCOPED_TRACE("grey " + std::to_string(grey));
        const File flat = Cjpeg({16, 8, std::vector<COLORREF>(16 * 8, grey * 0x010101u)}, "-grayscale -quality 90");
        const File markerless = announced(flat, 1);
        ExpectOutcomes(flat, {{"a flat picture, an interval of 1", markerless},
                              {"and no EOI", Slice(markerless, 0, markerless.size() - 2)},
                              {"cut in its last interval", Slice(markerless, 0, markerless.size() - 3), ErrJpegData}});
    }
    for (int page = 1; page <= 24; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string bytes = MustRun("printf 'Minutes of meeting %d\\nItems agreed\\n' " + std::to_string(page) +
                                          " | pbmtext | pnmpad -white -left 16 -top 16 -right 400 -bottom 400"
                                          " | pamcut -width 208 -height 144 | pamscale 0.5 | cjpeg -grayscale");
        const File document(bytes.begin(), bytes.end());
        const File markerless = announced(document, 2);
        ExpectOutcomes(document,
                       {{"a page with white margins, an interval of 2", markerless},
                        {"cut in its last interval", Slice(markerless, 0, markerless.size() - 3), ErrJpegData}});
    }
    // Progressive scans that refine nothing end in an end-of-band run, whose blocks take no bits: a count that falls
    // inside it, in the last byte of the scan, is no cut.
    const char* kFirstScansOnly =
        "-scans <(echo '0: 0 0 0 0; 1 2: 0 0 0 0; 0: 1 5 0 0; 0: 6 63 0 0;"
        " 1: 1 63 0 0; 2: 1 63 0 0;')";
    for (const Image& picture : {Photograph(40, 24), Photograph(57, 31), Photograph(16, 16)}) {
        const File progressive = Cjpeg(picture, kFirstScansOnly);
        for (const uint8_t interval : {1, 2, 3, 5}) {
            SCOPED_TRACE("progressive, " + std::to_string(picture.width) + " wide, an interval of " +
                         std::to_string(interval));
            ExpectOutcomes(progressive, {{"first scans only", announced(progressive, interval)}});
        }
    }
    // Scans that refine take a bit or so to a block, and fewer than a byte of ones after the count may be fill before
    // a marker that a cut took away. Where any bit of them is zero they are data, and these pictures load. So are they
    // where the marker of another segment follows them, which no cut leaves there: the last two pictures.
    struct Refined {
        Image picture;
        const char* options;
        std::vector<uint8_t> intervals;
    };
    for (const auto& [picture, options, intervals] :
         {Refined{Photograph(40, 24), "-progressive -grayscale", {1, 2, 3, 5}},
          Refined{Photograph(57, 31), "-progressive", {1}}, Refined{Photograph(100, 60), "-progressive", {1, 3}},
          Refined{Photograph(80, 40), "-progressive", {1, 2}},
          Refined{Photograph(64, 48), "-progressive -grayscale", {1, 2}}}) {
        const File progressive = Cjpeg(picture, options);
        for (const uint8_t interval : intervals) {
            SCOPED_TRACE(std::string(options) + ", " + std::to_string(picture.width) + " wide, an interval of " +
                         std::to_string(interval));
            ExpectOutcomes(progressive, {{"refining scans", announced(progressive, interval)}});
        }
    }
    // The same behind the frame header, in every size and sampling, of photographs above a plain margin, whose blocks
    // in the last scan, which refines, lie inside an end-of-band run and take no bits. A run that is open at a
    // count's end shows that no marker was left out there, for a writer ends its runs at each restart.
    for (const auto& [width, height] : std::initializer_list<std::pair<int, int>>{
             {1, 1}, {8, 8}, {15, 9}, {16, 16}, {40, 24}, {57, 31}, {100, 60}, {128, 96}, {200, 150}, {333, 201}}) {
        const Image picture = AboveAMargin(Photograph(width, height));
        for (const char* options :
             {"-progressive -grayscale", "-progressive -sample 2x2", "-progressive -sample 1x1"}) {
            SCOPED_TRACE(std::string(options) + ", " + std::to_string(width) + " x " + std::to_string(height));
            const File progressive = Cjpeg(picture, options);
            const size_t header = Find(progressive, kSof2) + 2;
            const size_t behind = header + progressive.at(header) * 256 + progressive.at(header + 1);
            std::vector<Alteration> behindTheFrame;
            for (const uint8_t interval : {1, 2, 3, 5}) {
                behindTheFrame.push_back({"an interval of " + std::to_string(interval),
                                          Spliced(progressive, behind, 0, Segment(kDri, {0, interval}))});
            }
            ExpectOutcomes(progressive, behindTheFrame);
        }
    }

    // In a progressive scan a block may take no bits, or one that is a one, so that only the count of MCUs can tell
    // where the markers stand. That of the first restart holds for the whole frame.
    for (const char* options : {"-progressive -restart 1B", "-progressive -grayscale -restart 3B",
                                "-grayscale -restart 5B -scans <(echo '0: 0 0 0 1; 0: 1 63 0 0; 0: 0 0 1 0;')"}) {
        const File progressive = Cjpeg(Photograph(40, 24), options);
        ExpectOutcomes(progressive, {{options, Spliced(progressive, Find(progressive, kDri), 6, {})}});
    }

    // Where the first restart comes in a scan that refines DC, the fill before it may pass for the bits of blocks, so
    // that neither the marker's place nor a count can be had from it. Only Y has a scan with more than ten MCUs.
    for (const int tint : {0, 1, 2, 3}) {
        Image photo = Photograph(40, 24);
        for (COLORREF& pixel : photo.pixels) pixel = (pixel + tint * 0x030507) & 0xFFFFFF;
        const File refined =
            Cjpeg(photo, "-restart 10B -scans <(echo '0 1 2: 0 0 0 1; 1: 1 63 0 0; 2: 1 63 0 0; 0: 0 0 1 0;')");
        ExpectOutcomes(refined,
                       {{"the first in a DC refinement", Spliced(refined, Find(refined, kDri), 6, {}), ErrJpegData}});
    }
}

// The offsets of the restart markers from `from` on.
std::vector<size_t> RestartMarkersFrom(const File& file, size_t from) {
    std::vector<size_t> markers;
    for (size_t at = from; at + 1 < file.size(); ++at) {
        if (file[at] == 0xFF && file[at + 1] >= kRst0 && file[at + 1] < kRst0 + 8) markers.push_back(at);
    }
    return markers;
}

// The last bits before a restart marker are fill, so that a file cut before one lacks every block that follows.
TEST(JfifLoad, ACutBeforeARestartMarkerIsCutShort) {
    const File file = Cjpeg(Photograph(40, 24),
                            "-grayscale -restart 1B -scans <(echo '0: 0 0 0 2; 0: 1 10 0 1;"
                            " 0: 11 63 0 0; 0: 0 0 2 1; 0: 1 10 1 0; 0: 0 0 1 0;')");
    const File scan = {0xFF, kSos};
    // Of the last scan, which refines DC: a bit to each block, and each in its own byte.
    const std::vector<size_t> markers =
        RestartMarkersFrom(file, std::find_end(file.begin(), file.end(), scan.begin(), scan.end()) - file.begin());
    ASSERT_EQ(markers.size(), 5u * 3 - 1);
    for (const size_t at : markers) EXPECT_EQ(LoadStatus(Slice(file, 0, at)), ErrJpegData) << "cut at " << at;

    // Elsewhere each block starts with a Huffman code, which the fill cannot hold, so that the block after the cut
    // takes bits that the data do not have. So does the block after an end-of-band run, which a writer ends at each
    // restart: in a plain margin the intervals of the scans that code AC end in one.
    struct Cut {
        Image picture;
        const char* options;
    };
    for (const auto& [picture, options] : {
             Cut{Photograph(40, 24), "-grayscale -restart 1B"},
             Cut{Photograph(40, 24), "-restart 1B -sample 2x1"},
             Cut{Photograph(40, 24), "-restart 2B -progressive"},
             Cut{Photograph(40, 24), "-grayscale -restart 1B -scans <(echo '0: 0 0 0 0; 0: 1 63 0 1; 0: 1 63 1 0;')"},
             Cut{AboveAMargin(Photograph(64, 48)), "-progressive -restart 1B"},
             Cut{AboveAMargin(Photograph(48, 40)), "-progressive -sample 1x1 -restart 3B"},
             Cut{AboveAMargin(Photograph(57, 31)), "-progressive -grayscale -restart 5B"},
             Cut{AboveAMargin(Photograph(100, 60)), "-progressive -restart 1"},
         }) {
        const File cut = Cjpeg(picture, options);
        for (const size_t at : RestartMarkersFrom(cut, 0))
            EXPECT_EQ(LoadStatus(Slice(cut, 0, at)), ErrJpegData) << options << ", cut at " << at;
    }
}

TEST(JfifLoad, BetweenScans) {
    const File file = Cjpeg(Photograph(40, 24), "-scans <(echo '0; 1; 2;')");
    const size_t sof = Find(file, kSof0), first = Find(file, kSos), second = Find(file, kSos, first + 1),
                 third = Find(file, kSos, second + 1);
    ExpectOutcomes(
        file,
        {
            {"a comment", Spliced(file, third, 0, Segment(kCom, Text("x")))},
            {"stray bytes and a restart", Spliced(file, third, 0, {1, 2, 0xFF, kRst0, 3})},
            {"a new quantiser for a finished component",
             Spliced(file, third, 0, Segment(kDqt, FileBuilder().U8({0}).PadTo(65, 1)))},
            {"components from 0",
             With(file,
                  {{sof + 10, 0}, {sof + 13, 1}, {sof + 16, 2}, {first + 5, 0}, {second + 5, 1}, {third + 5, 2}})},
            {"another frame", Spliced(file, third, 0, Slice(file, sof, sof + 19)), ErrBadFormat},
            {"an unknown component", With(file, {{third + 5, 9}}), ErrBadFormat},
            {"a vast frame", With(file, {{sof + 5, 0xFF}, {sof + 7, 0xFF}}), ErrJpegData},
            {"a component twice", With(file, {{third + 5, 2}}), ErrJpegData},
            {"a component never", With(file, {{third + 1, 0xD9}}), ErrJpegData},
            {"the end of the data", Slice(file, 0, third), ErrJpegData},
        });
}

TEST(JfifLoad, ResolutionAndRowOrder) {
    const File file = Cjpeg(Gradients(16, 16), "");
    const File perCentimetre = With(file, {{13, 2}, {15, 118}, {17, 28}});
    EXPECT_EQ(std::pair(InfoOf(perCentimetre).XResolution, InfoOf(perCentimetre).YResolution), std::pair(300, 71));
    EXPECT_EQ(InfoOf(file).XResolution, 0);
    EXPECT_EQ(InfoOf(Spliced(perCentimetre, 2, 0, Segment(kCom, {}))).XResolution, 0) << "JFIF must follow SOI";

    // A density without units is only an aspect ratio: the loaded bitmap's resolution is unknown, as the probe says.
    Bitmap measured, aspect, unknown;
    Load(perCentimetre, measured);
    Load(file, aspect);
    Load(With(perCentimetre, {{13, 3}}), unknown);
    EXPECT_EQ(std::pair(measured.XResolution, measured.YResolution), std::pair(300, 71));
    for (const Bitmap* bitmap : {&aspect, &unknown}) {
        EXPECT_EQ(std::pair(bitmap->XResolution, bitmap->YResolution), std::pair(0, 0));
    }
    EXPECT_EQ(InfoOf(With(perCentimetre, {{13, 3}})).XResolution, 0);

    const File old = Spliced(file, Find(file, kDqt), 0, Segment(kCom, Text("MIVO Imagingworks Inc. V1.00\0"sv)));
    Bitmap upright, inverted;
    Load(file, upright);
    Load(old, inverted);
    EXPECT_EQ(InfoOf(old).ViewPerspective, ViewBottomUp);
    EXPECT_EQ(std::pair(upright.ViewPerspective, inverted.ViewPerspective),
              (std::pair<int, int>(ViewTopDown, ViewBottomUp)));
    EXPECT_EQ(StorageOf(inverted), StorageOf(upright));
}

TEST(JfifLoad, AFourthComponentCountsOnlyUnderAnAdobeSegment) {
    const File file = WrittenByPeer({24, "convert in.ppm -colorspace CMYK -quality 100 jpeg:-"},
                                    {8, 8, std::vector<COLORREF>(64, 0x4080C0)});
    const auto flat = [](COLORREF color) { return Image{8, 8, std::vector(64, color)}; };
    // The inks are C 0, M 85, Y 170 and K 63, and each channel is 255 - K less its ink.
    EXPECT_LE(MaxDifference(Shown(file), flat(RGB(192, 107, 22))), 2);
    EXPECT_LE(MaxDifference(Shown(With(file, {{Find(file, kApp14) + 4, 'X'}})), flat(RGB(0, 85, 170))), 2);
    EXPECT_EQ(LoadStatus(With(file, {{Find(file, kApp14) + 15, 0}})), ErrBadFormat);
}

TEST(JfifLoad, ProgressivePassesEachStartAtTheTopAndEndAsThePicture) {
    const Image photo = Photograph(40, 24);
    const File file = Cjpeg(photo, "-progressive");
    const auto load = [](const File& bytes, unsigned flags, RowCollector& rows) {
        Bitmap bitmap;
        EXPECT_EQ(MV_LoadMemory(bytes.data(), &bitmap, 0, OrderBgr, LoadFlagAllocate | LoadFlagStore | flags,
                                RowCollector::Collect, &rows, bytes.size()),
                  StatusOk);
        return bitmap;
    };
    RowCollector once, passes;
    Bitmap plain = load(file, 0, once), shown = load(file, LoadFlagJpegOption, passes);
    EXPECT_EQ(std::pair(once.calls, once.rows), std::pair(2, 24)) << "a row of MCUs at a time";
    EXPECT_EQ(passes.rows, 4 * 24) << "DC, luminance begun, all begun, finished";
    EXPECT_EQ(ImageOf(shown), ImageOf(plain));
    EXPECT_NE(Slice(passes.bytes, 0, once.bytes.size()), once.bytes);

    // A frame that ends after its first scan is the first pass, with EOI or without; one that stops in a scan is cut
    // short.
    const File cut = Slice(file, 0, Find(file, kDht, Find(file, kSos)));
    for (const File& ending : {File(FileBuilder().Append(cut).U8({0xFF, 0xD9})), cut}) {
        RowCollector unfinished;
        load(ending, LoadFlagJpegOption, unfinished);
        EXPECT_EQ(unfinished.bytes, Slice(passes.bytes, 0, once.bytes.size()));
    }
    EXPECT_EQ(LoadStatus(Slice(cut, 0, cut.size() - 1)), ErrJpegData);

    // A scan script may leave bits unsent; the picture is then what the scans gave.
    const File dcOnly = Cjpeg(photo, "-grayscale -scans <(echo '0: 0 0 0 0;')");
    EXPECT_EQ(Shown(Slice(dcOnly, 0, dcOnly.size() - 2)), Shown(dcOnly));
}

// The grey palette is the file's, and a caller who asked for the passes of a multi-scan frame is told that it has them.
TEST(JpegLoad, FlagsTellOfThePaletteAndThePasses) {
    struct Case {
        const char* what;
        File file;
        unsigned flags;
        unsigned expected;
    };
    const Image photo = Photograph(40, 24);
    Bitmap colour = FromImage(photo), grey = FromImage(photo, {BitsGrey});
    constexpr unsigned kGrey = BmpFlagGreyPalette | BmpFlagFilePalette;
    for (const auto& [what, file, flags, expected] : {
             Case{"JFIF", Saved(colour, FmtJfif, 24, 50), LoadFlagJpegOption, 0},
             Case{"grey JFIF", Saved(grey, FmtJfif, 8, 50), 0, kGrey},
             Case{"progressive", Cjpeg(photo, "-progressive"), 0, 0},
             Case{"progressive with passes", Cjpeg(photo, "-progressive"), LoadFlagJpegOption, BmpFlagJpegOption},
             Case{"grey progressive with passes", Cjpeg(photo, "-grayscale -progressive"), LoadFlagJpegOption,
                  kGrey | BmpFlagJpegOption},
             Case{"a scan to each component", Cjpeg(photo, "-scans <(echo '0; 1; 2;')"), LoadFlagJpegOption,
                  BmpFlagJpegOption},
             Case{"container", Saved(colour, FmtMivoJpeg, 24, 50), LoadFlagJpegOption, 0},
             Case{"grey container", Saved(grey, FmtMivoJpeg, 8, 50), 0, kGrey},
             Case{"TIFF", Saved(colour, FmtTiffJpeg, 24, 50), LoadFlagJpegOption, 0},
             Case{"grey TIFF", Saved(grey, FmtTiffJpeg, 8, 50), 0, kGrey},
         }) {
        WriteFileBytes("flags", file);
        Bitmap bitmap;
        ASSERT_EQ(
            MV_LoadFile("flags", &bitmap, 0, OrderBgr, LoadFlagAllocate | LoadFlagStore | flags, nullptr, nullptr),
            StatusOk)
            << what;
        EXPECT_EQ(bitmap.Flags & (kGrey | BmpFlagJpegOption), expected) << what;
    }
    Bitmap wide;
    WriteFileBytes("flags", Saved(grey, FmtJfif, 8, 50));
    ASSERT_EQ(MV_LoadFile("flags", &wide, 24, OrderBgr, LoadFlagAllocate | LoadFlagStore, nullptr, nullptr), StatusOk);
    EXPECT_EQ(wide.Flags & kGrey, 0u) << "no palette at 24 bits";
}

// Where nothing is to change the rows, they are decoded straight into the storage; the bitmap must be what delivering
// them gives, the padding of each row included.
TEST(JfifLoad, RowsDecodedInPlaceAreThoseDelivered) {
    for (const auto& [options, width, flags] : {
             std::tuple{"-sample 2x2", 533, 0u},  // wider than the decoder takes at once
             std::tuple{"-sample 1x1", 37, 0u},
             std::tuple{"-sample 2x1 -restart 1", 18, 0u},
             std::tuple{"-grayscale", 37, 0u},
             std::tuple{"-progressive", 45, static_cast<unsigned>(LoadFlagJpegOption)},
         }) {
        const File file = Cjpeg(Photograph(width, 35), options);
        const auto load = [&](RowCallback callback) {
            Bitmap bitmap;
            RowCollector rows;
            EXPECT_EQ(MV_LoadMemory(file.data(), &bitmap, 0, OrderBgr, LoadFlagAllocate | LoadFlagStore | flags,
                                    callback, &rows, file.size()),
                      StatusOk);
            return StorageOf(bitmap);
        };
        EXPECT_EQ(load(nullptr), load(RowCollector::Collect)) << options;
    }
}

TEST(JfifLoad, RowsBeforeTheEndOfACutFileAreDelivered) {
    const File file = Cjpeg(Photograph(64, 64), "");
    Bitmap bitmap;
    RowCollector all, some;
    MV_LoadMemory(file.data(), &bitmap, 0, OrderBgr, 0, RowCollector::Collect, &all, file.size());
    EXPECT_EQ(MV_LoadMemory(file.data(), &bitmap, 0, OrderBgr, 0, RowCollector::Collect, &some, file.size() - 20),
              ErrJpegData);
    EXPECT_EQ(some.bytes, Slice(all.bytes, 0, 48 * 64 * 3));
}

}  // namespace
}  // namespace mivo::test
