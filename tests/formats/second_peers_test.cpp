// The table of formats has netpbm read our files. These formats have two more readers.
#include <gtest/gtest.h>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

TEST(SecondPeers, ImageMagickAndPillowReadWhatWeWrite) {
    const struct {
        std::string extension;
        int format;
        std::vector<int> depths;
    } cases[] = {{"gif", FmtGif, {8}},
                 {"pcx", FmtPcx, {1, 8, 24}},
                 {"tga", FmtTga, {8, 24, 32}},
                 {"png", FmtPng, {1, 4, 8, 24}}};
    std::vector<std::pair<std::string, Image>> files;
    for (const auto& [extension, format, depths] : cases) {
        for (const int bits : depths) {
            Bitmap picture = MakePicture(37, 23, {bits}, 2);
            files.emplace_back("in" + std::to_string(bits) + "." + extension, ImageOf(picture));
            WriteFileBytes(files.back().first, Saved(picture, format));
        }
    }
    MustRun("for f in in*; do convert $f -auto-orient -alpha off -depth 8 magick-$f.ppm || exit; done");
    MustRun("mogrify -negate magick-in1.pcx.ppm");  // it takes a set bit for black, whatever the palette says
    MustRun(
        "python3 -c 'import sys; from PIL import Image\n"
        "for f in sys.argv[1:]: Image.open(f).convert(\"RGB\").save(f\"pillow-{f}.ppm\")' in*");
    for (const auto& [name, image] : files) {
        for (const std::string peer : {"magick-", "pillow-"}) {
            EXPECT_EQ(ParsePnm(ReadFileBytes(peer + name + ".ppm")), image) << peer << name;
        }
    }
}

}  // namespace
}  // namespace mivo::test
