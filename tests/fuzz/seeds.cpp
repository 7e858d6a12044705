// fuzz_seeds               lists the fuzz targets
// fuzz_seeds NAME FOLDER   writes the samples of a format, or the seeds of a fuzzer, into the folder
#include <array>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>

#include "support/dibs.h"
#include "support/format_cases.h"
#include "support/tools.h"

using namespace mivo::test;
namespace fs = std::filesystem;

static void ListTargets() {
    std::set<std::string> targets;
    for (const FormatCase& format : FormatCases()) targets.insert(format.name);
    for (const auto& source : fs::directory_iterator(SourcePath("tests/fuzz"))) {
        const std::string name = source.path().filename();
        if (name.ends_with("_fuzzer.cpp") && name != "load_fuzzer.cpp") {
            targets.insert(name.substr(0, name.rfind('_')));
        }
    }
    for (const std::string& target : targets) std::cout << target << '\n';
}

// A DIB with masks, which MV_ConvertToDIB never makes. A negative height makes it top-down.
static File MaskedDib(int bits, std::array<uint32_t, 3> masks, int height) {
    constexpr int kWidth = 5;
    const BITMAPINFOHEADER header = {.biSize = sizeof(BITMAPINFOHEADER),
                                     .biWidth = kWidth,
                                     .biHeight = height,
                                     .biPlanes = 1,
                                     .biBitCount = static_cast<WORD>(bits),
                                     .biCompression = BI_BITFIELDS};
    File rest(sizeof masks);
    std::memcpy(rest.data(), masks.data(), sizeof masks);
    const int stride = (kWidth * bits + 31) / 32 * 4;
    for (int i = 0; i < stride * std::abs(height); ++i) rest.push_back(static_cast<uint8_t>(i * 37));
    return PackDib(header, rest);
}

static std::vector<File> DibSeeds() {
    std::vector<File> dibs;
    for (const int bits : {1, 4, 8, 24}) {
        Bitmap picture = MakePicture(5, 3, {bits});
        dibs.push_back(TakeGlobal(MV_ConvertToDIB(&picture)));
    }
    dibs.push_back(MaskedDib(16, {0xF800, 0x07E0, 0x001F}, 3));
    dibs.push_back(MaskedDib(16, {0x7C00, 0x03E0, 0x001F}, -3));
    dibs.push_back(MaskedDib(32, {0xFF0000, 0xFF00, 0xFF}, 3));
    return dibs;
}

// A 16 x 3 PCX of run-length coded planes, of kinds that no other program here writes.
static File Pcx(int version, int planeBits, int planes) {
    constexpr int kWidth = 16, kHeight = 3, kHeaderSize = 128, kHeaderColors = 16;
    const int stride = (kWidth * planeBits + 15) / 16 * 2;
    FileBuilder file;
    file.U8({10, version, 1, planeBits}).U16({0, 0, kWidth - 1, kHeight - 1, 72, 72});
    for (int i = 0; i < 3 * kHeaderColors; ++i) file.U8({i * 5});
    file.U8({0, planes}).U16({stride, 1}).PadTo(kHeaderSize);
    for (int i = 0; i < stride * planes * kHeight; ++i) file.U8({i * 23 % 0xC0});  // all below the run marker
    return file;
}

// What a fuzzer's own seeds add: variants of a format that only they bring, or seeds for a fuzzer of its own.
static std::vector<File> ExtraSeeds(const std::string& name) {
    if (name == "dib") return DibSeeds();
    if (name == "pcx") return {Pcx(5, 2, 1), Pcx(4, 1, 3)};
    if (name != "tiff") return {};
    Bitmap picture = MakePicture(19, 11);
    std::vector<File> files;
    for (const char* command :
         {"convert in.ppm -depth 8 -colorspace CMYK -compress LZW -define tiff:predictor=2 tiff:-",
          "convert in.ppm -colorspace Gray -depth 12 -compress LZW tiff:-"}) {
        files.push_back(WrittenByPeer({24, command}, ImageOf(picture)));
    }
    return files;
}

static bool WriteSeeds(const std::string& name, const char* folder) {
    fs::current_path(folder);
    std::vector<File> seeds;
    for (const FormatCase& format : FormatCases()) {
        if (format.name == name) seeds = SampleFiles(format);
    }
    for (File& file : ExtraSeeds(name)) seeds.push_back(std::move(file));
    int number = 0;
    for (const File& file : seeds) WriteFileBytes("seed-" + std::to_string(number++), file);
    fs::remove("in.ppm");
    return !seeds.empty();
}

int main(int argc, char** argv) {
    if (argc == 3) return WriteSeeds(argv[1], argv[2]) ? 0 : 1;
    ListTargets();
    return 0;
}
