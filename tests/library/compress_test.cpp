/*
 * Compresses image files and bitmaps to JPEG in several containers and checks the outcome by PSNR
 * against the source picture, by djpeg as a second decoder, and byte for byte where another route
 * gives the same file. Other tests make a run fail, through bad arguments, a full disk or missing
 * memory, and check the result. The tests share the work files "source" and "out". Those that
 * redirect file access put the defaults back, since the redirection outlasts the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/format_cases.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// Low numbers are fine: tests with 2 ask for 35 dB instead of 30, and 1 is refused for JFIF.
constexpr int kFine = 3;
// Neither side is a multiple of 8, so edge blocks are partly filled, and a 24-bit row of 159 bytes
// needs padding in a BMP.
constexpr int kWidth = 53;
constexpr int kHeight = 37;
const File kOldContents = {'o', 'l', 'd'};

using Compressor = decltype(&MV_CompressBMP);

// Passes 0 for the alpha file, which gives MV_CompressTGA the signature of the other compressors.
int MV_API CompressTga(const char* source, const char* destination, unsigned type, int quality, int reserved) {
    return MV_CompressTGA(source, destination, type, quality, reserved, 0);
}

Image ShownBy(const std::string& name) {
    return Shown(ReadFileBytes(name));
}

FileInfoRecord InfoOf(const char* name) {
    FileInfoRecord info{};
    EXPECT_EQ(MV_FileInfo(name, &info), StatusOk);
    return info;
}

Image Printed(const std::string& command) {
    const std::string output = MustRun(command);
    return ParsePnm({output.begin(), output.end()});
}

Image SaveGradients(const char* name, int format, int height = kHeight, int bits = 24) {
    Bitmap bitmap = FromImage(Gradients(kWidth, height));
    EXPECT_EQ(MV_SaveBitmap(name, &bitmap, format, bits, 0), StatusOk);
    return ImageOf(bitmap);
}

// The fourth byte of each pixel is the number of its line, counted from the top.
void WriteTga32(const char* name, int view) {
    FileBuilder file;
    // An uncompressed true-colour header, 2 pixels wide and 3 lines high. Bit 0x20 of the last
    // byte puts the first line at the top, and the low 8 counts the alpha bits.
    file.U8({0, 0, 2}).PadTo(12).U16({2, 3}).U8({32, view == ViewTopDown ? 0x28 : 0x08});
    for (int row = 0; row < 3; ++row) {
        const int line = view == ViewTopDown ? row : 2 - row;
        file.U8({10, 20, 30, line, 10, 20, 30, line});
    }
    WriteFileBytes(name, file);
}

TEST(CompressFile, EverySourceByEveryTypeShowsTheSource) {
    const struct {
        Compressor compress;
        const char* command;
        int bits = 24;
    } sources[] = {
        {MV_CompressBMP, "ppmtobmp -bpp 24 in.ppm"},
        {MV_CompressBMP, "convert in.ppm -colors 256 -compress RLE bmp3:-"},
        {MV_CompressGIF, "convert in.ppm gif:-"},
        {MV_CompressGIF, "convert in.ppm -interlace GIF gif:-"},
        {MV_CompressPCX, "ppmtopcx -24bit in.ppm"},
        {MV_CompressPCX, "pnmquant 256 in.ppm | ppmtopcx -8bit"},
        {MV_CompressTIF, "pnmtotiff -truecolor -lzw in.ppm"},
        {MV_CompressTIF, "convert in.ppm -depth 8 -orient bottom-left tif:-"},
        {MV_CompressTIF, "ppmtopgm in.ppm | pnmtotiff -miniswhite", 8},
        {CompressTga, "pamtotga -rgb in.ppm"},
        {CompressTga, "convert in.ppm -alpha on -orient top-left tga:-"},
        {CompressTga, "convert in.ppm -depth 5 tga:-"},
        {CompressTga, "ppmtopgm in.ppm | pamtotga -mono", 8},
    };
    // Indexed by the compression type: 0 is the container, odd numbers give JFIF and the other
    // even ones TIFF.
    const int formats[] = {FmtMivoJpeg, FmtJfif, FmtTiffJpeg, FmtJfif, FmtTiffJpeg, FmtJfif, FmtTiffJpeg};
    WriteFileBytes("in.ppm", ToPpm(Gradients(kWidth, kHeight)));
    for (const auto& source : sources) {
        MustRun("(" + std::string(source.command) + ") > source");
        const Image expected = ShownBy("source");
        for (unsigned type = 0; type < std::size(formats); ++type) {
            SCOPED_TRACE(source.command + (", type " + std::to_string(type)));
            ASSERT_EQ(source.compress("source", "out", type, kFine, 0), StatusOk);
            EXPECT_EQ(InfoOf("out").Format, formats[type]);
            EXPECT_EQ(InfoOf("out").BitsPerPixel, source.bits);
            EXPECT_GT(Psnr(ShownBy("out"), expected), 30);
            if (formats[type] != FmtJfif) continue;
            EXPECT_GT(Psnr(Printed("djpeg out"), expected), 30);
        }
    }
}

TEST(CompressFile, TiffValuesLandInTheirPlaces) {
    const Image image = SaveGradients("source", FmtBmp);
    Bitmap bitmap = FromImage(image);
    ASSERT_EQ(MV_CompressBMP("source", "streamed", CompressTiffJpeg2x2, kFine, 0), StatusOk);
    ASSERT_EQ(MV_CompressBitmap(&bitmap, "whole", CompressTiffJpeg2x2, kFine, 0), StatusOk);
    // Both routes must give the very bytes of an ordinary save. The length of the coded data,
    // which the directory holds, is known only once the last row is coded.
    const File saved = Saved(bitmap, FmtTiffJpeg2x2, 24, kFine);
    EXPECT_EQ(ReadFileBytes("streamed"), saved);
    EXPECT_EQ(ReadFileBytes("whole"), saved);
}

TEST(CompressFile, ContainerHoldsThePaletteAfterItsHeader) {
    Bitmap bitmap = MakePicture(kWidth, kHeight, {8});
    const File gif = Saved(bitmap, FmtGif);
    WriteFileBytes("source", gif);
    ASSERT_EQ(MV_CompressGIF("source", "out", CompressContainer, 150, 0), StatusOk);
    ASSERT_EQ(MV_CompressBitmap(&bitmap, "plain", CompressContainer, 150, 0), StatusOk);
    // The plain file from the bitmap has no palette. The other sets bit 0 of byte 5 and holds 768
    // bytes, 256 colours of 3, from offset 24. In the GIF they follow the 13 bytes of signature
    // and screen descriptor.
    File expected = ReadFileBytes("plain");
    expected[5] |= 1;
    expected.insert(expected.begin() + 24, gif.begin() + 13, gif.begin() + 13 + 768);
    EXPECT_EQ(ReadFileBytes("out"), expected);
}

TEST(CompressFile, MemoryOfATopDownSourceDoesNotGrowWithItsHeight) {
    const auto peak = [](int height) {
        SaveGradients("source", FmtPcx, height);
        // Made after the source is saved, so that only the compression counts.
        const PeakMemory memory;
        EXPECT_EQ(MV_CompressPCX("source", "out", CompressJfif, kFine, 0), StatusOk);
        return memory.Bytes();
    };
    const size_t low = peak(500);
    EXPECT_LE(peak(5000), low);
}

TEST(CompressFile, RefusalLeavesTheDestination) {
    SaveGradients("24.bmp", FmtBmp);
    SaveGradients("4.pcx", FmtPcx, kHeight, 4);
    Bitmap bitmap = MakePicture(8, 8);
    WriteFileBytes("out", kOldContents);
    EXPECT_EQ(MV_CompressPCX("4.pcx", "out", CompressJfif, kFine, 0), ErrNotSupported);
    EXPECT_EQ(MV_CompressGIF("24.bmp", "out", CompressJfif, kFine, 0), ErrBadFormat);
    EXPECT_EQ(MV_CompressBMP("missing", "out", CompressJfif, kFine, 0), ErrOpen);
    EXPECT_EQ(MV_CompressBMP(nullptr, "out", CompressJfif, kFine, 0), ErrNoFileName);
    EXPECT_EQ(MV_CompressBMP("24.bmp", nullptr, CompressJfif, kFine, 0), ErrNoFileName);
    EXPECT_EQ(MV_CompressBMP("24.bmp", "no/folder", CompressJfif, kFine, 0), ErrCreate);
    // 1 is below the JFIF range, 256 above that of the container, and 7 is one past the last type.
    for (const Compressor compress : {MV_CompressBMP, MV_CompressALL}) {
        EXPECT_EQ(compress("24.bmp", "out", CompressJfif, 1, 0), ErrQuality);
        EXPECT_EQ(compress("24.bmp", "out", CompressContainer, 256, 0), ErrQuality);
        EXPECT_EQ(compress("24.bmp", "out", 7, kFine, 0), ErrBadParameter);
    }
    EXPECT_EQ(MV_CompressBitmap(&bitmap, "out", CompressJfif, 1, 0), ErrQuality);
    EXPECT_EQ(MV_CompressBitmap(nullptr, "out", CompressJfif, kFine, 0), ErrNoBitmap);
    EXPECT_EQ(ReadFileBytes("out"), kOldContents);
}

TEST(CompressFile, DestinationMayBeTheSourceUnderAnyName) {
    // Every name leads to the one file, which no sharing mode protects.
    const FileIoOpen alias = [](const char*, int flags, int) {
        const HANDLE file = CreateFileA("source", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, flags & OpenCreate ? CREATE_ALWAYS : OPEN_EXISTING, 0, nullptr);
        return static_cast<int>(reinterpret_cast<intptr_t>(file));
    };
    for (const std::string name : {"source", "./source", "redirected"}) {
        SCOPED_TRACE(name);
        // Made anew for each name, as the run before turned it into a JPEG file.
        const Image image = SaveGradients("source", FmtTiff, 1000);
        MV_RedirectIO(name == "redirected" ? alias : nullptr, nullptr, nullptr, nullptr, nullptr);
        // EXPECT rather than ASSERT, since a return here would leave the redirection in place.
        EXPECT_EQ(MV_CompressTIF("source", name.c_str(), CompressTiffJpeg, kFine, 0), StatusOk);
        MV_RedirectIO(nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(InfoOf("source").Format, FmtTiffJpeg);
        EXPECT_GT(Psnr(ShownBy("source"), image), 30);
    }
}

TEST(CompressFile, DamagedSourceSurvivesAsItsOwnDestination) {
    SaveGradients("source", FmtTiff, 1000);
    File cut = ReadFileBytes("source");
    cut.resize(cut.size() - 1000);
    WriteFileBytes("source", cut);
    EXPECT_NE(MV_CompressTIF("source", "source", CompressJfif, kFine, 0), StatusOk);
    EXPECT_EQ(ReadFileBytes("source"), cut);
}

// A disk that takes this many more bytes, and then no more.
int64_t roomLeft = 0;

int MV_CDECL WriteWhileThereIsRoom(int handle, const void* bytes, int count) {
    // The room shrinks by the full count even when less is written, and may fall below 0, which
    // the clamp turns into no room. With 10 left, two writes of 8 store 8 and 2 bytes, and
    // roomLeft ends at -6.
    const auto room = static_cast<DWORD>(std::clamp<int64_t>(roomLeft, 0, count));
    roomLeft -= count;
    DWORD done = 0;
    WriteFile(reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle)), bytes, room, &done, nullptr);
    return static_cast<int>(done);
}

// Down to the very last byte, which only ending the run writes.
TEST(CompressFile, FailureOfTheLastWriteIsTheResult) {
    SaveGradients("top-down.pcx", FmtPcx);
    SaveGradients("bottom-up.bmp", FmtBmp);
    Bitmap bitmap = FromImage(Gradients(kWidth, kHeight));
    const std::function<int()> compressions[] = {
        [] { return MV_CompressPCX("top-down.pcx", "out", CompressJfif, kFine, 0); },
        [] { return MV_CompressBMP("bottom-up.bmp", "out", CompressTiffJpeg, kFine, 0); },
        [] { return MV_CompressALL("bottom-up.bmp", "out", CompressContainer, kFine, 0); },
        [&] { return MV_CompressBitmap(&bitmap, "out", CompressJfif, kFine, 0); },
    };
    for (const auto& compress : compressions) {
        SCOPED_TRACE(&compress - compressions);
        // A run with nothing in its way gives the full size, from which the amounts of room are
        // taken: none, half, and all but the last byte.
        ASSERT_EQ(compress(), StatusOk);
        const auto size = static_cast<int64_t>(ReadFileBytes("out").size());
        for (const int64_t room : {int64_t{0}, size / 2, size - 1}) {
            roomLeft = room;
            MV_RedirectIO(nullptr, nullptr, WriteWhileThereIsRoom, nullptr, nullptr);
            EXPECT_EQ(compress(), ErrWrite) << room << " of " << size;
            MV_RedirectIO(nullptr, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

TEST(CompressFile, StorageRunningOutGivesAnErrorOrThePicture) {
    const Image image = SaveGradients("source", FmtTga, kHeight, 32);
    // Each pass makes the n-th allocation fail. Once n is beyond the last one nothing fires, which
    // ends the loop.
    for (int n = 1, fired = 1; fired; ++n) {
        const LeakCheck leaks;
        int result = 0;
        {
            // Ends before the result is loaded below, so that only the compression runs short.
            const FailingAllocation failing(n);
            result = MV_CompressTGA("source", "out", CompressJfif, kFine, 0, 1);
            fired = failing.Fired();
        }
        // A run that gets round the failure must still give the picture. An error counts as right
        // only if an allocation did fail, so the last pass has to succeed.
        EXPECT_TRUE(result == StatusOk ? Psnr(ShownBy("out"), image) > 30 : fired) << n;
    }
}

TEST(AlphaFile, HoldsTheFourthBytesTopLineFirst) {
    MustRun("mkdir dir.old");
    // The alpha file takes the destination's name up to the first dot and adds .ALF, so
    // two.dots.dat gives two.ALF. Dots before the last slash or backslash belong to a folder and
    // do not count.
    for (const auto& [destination, alpha] : {std::pair("out.dat", "out.ALF"),
                                             {"bare", "bare.ALF"},
                                             {"two.dots.dat", "two.ALF"},
                                             {"dir.old/out.dat", "dir.old/out.ALF"},
                                             {"dir.old\\out.dat", "dir.old\\out.ALF"}}) {
        for (const int view : {ViewTopDown, ViewBottomUp}) {
            WriteTga32("source", view);
            ASSERT_EQ(MV_CompressTGA("source", destination, CompressJfif, kFine, 0, 1), StatusOk);
            // Two pixels on each of three lines, with the line number as alpha; a bottom-up source
            // is turned round.
            EXPECT_EQ(ReadFileBytes(alpha), File({0, 0, 1, 1, 2, 2})) << destination;
        }
    }
    EXPECT_FALSE(FileExists("dir.ALF"));
}

TEST(AlphaFile, IsLeftOutUnlessWantedAndHarmless) {
    SaveGradients("24.tga", FmtTga);
    // The source has the name that 32.jpg would give its alpha file. For own.ALF that name is the
    // destination itself, and for blocked.jpg it is a folder. In all three cases the alpha file is
    // left out and the picture still written.
    WriteTga32("32.ALF", ViewTopDown);
    const File source = ReadFileBytes("32.ALF");
    MustRun("mkdir blocked.ALF");
    EXPECT_EQ(MV_CompressTGA("24.tga", "out", CompressJfif, kFine, 0, 1), StatusOk);
    EXPECT_EQ(MV_CompressTGA("32.ALF", "out", CompressJfif, kFine, 0, 0), StatusOk);
    EXPECT_EQ(MV_CompressTGA("32.ALF", "out", CompressJfif, 1, 0, 1), ErrQuality);
    EXPECT_FALSE(FileExists("out.ALF"));
    for (const char* destination : {"blocked.jpg", "32.jpg", "own.ALF"}) {
        EXPECT_EQ(MV_CompressTGA("32.ALF", destination, CompressJfif, kFine, 0, 1), StatusOk);
        EXPECT_EQ(ReadFileBytes(destination), ReadFileBytes("out")) << destination;
    }
    EXPECT_EQ(ReadFileBytes("32.ALF"), source);
}

TEST(CompressBitmap, WritesEveryLayoutInGreyOrColour) {
    for (const Layout layout : AllLayouts()) {
        SCOPED_TRACE(layout);
        Bitmap bitmap = FromImage(Gradients(kWidth, kHeight), layout);
        ASSERT_EQ(MV_CompressBitmap(&bitmap, "out", CompressJfif, 2, 0), StatusOk);
        EXPECT_FALSE(bitmap.Flags & BmpFlagAccessed);
        // Bilevel and grey bitmaps give one component; those with a palette count as colour.
        EXPECT_EQ(InfoOf("out").BitsPerPixel, layout.bits == 1 || layout.bits == BitsGrey ? 8 : 24);
        EXPECT_GT(Psnr(Printed("djpeg out"), ImageOf(bitmap)), 35);
    }
}

TEST(CompressAll, ChoosesTheKindOfFileByTheSource) {
    // A bilevel source gets a format of its own in the container, but is grey at 8 bits as JFIF.
    // Sources with a palette give 24 bits.
    const struct {
        int sourceBits;
        unsigned type;
        int format;
        int bits;
    } cases[] = {{1, CompressContainer, FmtMivoBilevel, 1},
                 {1, CompressJfif, FmtJfif, 8},
                 {BitsGrey, CompressJfif, FmtJfif, 8},
                 {4, CompressTiffJpeg, FmtTiffJpeg, 24},
                 {8, CompressJfif, FmtJfif, 24},
                 {24, CompressContainer, FmtMivoJpeg, 24}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.sourceBits);
        Bitmap bitmap = FromImage(Gradients(kWidth, kHeight), {test.sourceBits});
        WriteFileBytes("picture", Saved(bitmap, FmtPng));
        ASSERT_EQ(MV_CompressALL("picture", "picture", test.type, 2, 0), StatusOk);
        EXPECT_EQ(InfoOf("picture").Format, test.format);
        EXPECT_EQ(InfoOf("picture").BitsPerPixel, test.bits);
        EXPECT_GT(Psnr(ShownBy("picture"), ImageOf(bitmap)), 35);
    }
}

}  // namespace
}  // namespace mivo::test
