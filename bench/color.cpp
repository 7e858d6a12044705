// Reducing the depth of a photograph.
#include <cstdio>

#include "bench.h"
#include "leptonica_peer.h"

namespace mivo::bench {
namespace {

OwnedPix PhotoPix() {
    Photo();
    OwnedPix pix(pixRead("photo.ppm"));
    // A picture that cannot be read comes back null and stops the benchmark here, before a race
    // uses it.
    Require(pix != nullptr);
    return pix;
}

test::Image ImageOf(PIX* pix) {
    const OwnedPix rgb(pixConvertTo32(pix));
    test::Image image{pixGetWidth(pix), pixGetHeight(pix)};
    // At 32 bits a pixel fills one word, so rows have no padding and one span covers the picture.
    // Red is in the top byte: 0x0A141E00 becomes RGB(10, 20, 30).
    for (const l_uint32 pixel : std::span(pixGetData(rgb.get()), image.width * image.height)) {
        image.pixels.push_back(RGB(pixel >> 24, pixel >> 16 & 255, pixel >> 8 & 255));
    }
    return image;
}

void Optimise(Race& race) {
    test::Bitmap photo = PhotoBitmap(Photo());
    const OwnedPix photoPix = PhotoPix();
    test::Bitmap ours;
    OwnedPix theirs;
    // Both results are dropped before a round, so that neither side starts with its last output
    // still held.
    const auto discard = [&] {
        ours = {};
        theirs.reset();
    };
    race.Run({
        .prepare = discard,
        .ours = [&] { Require(MV_OptimizeBitmap(&photo, &ours, DitherFloydSteinberg, 256) == StatusOk); },
        .peer = [&] { theirs.reset(pixMedianCutQuant(photoPix.get(), TRUE)); },
    });
    const test::Image original = test::ImageOf(photo);
    const double psnr = Psnr(test::ImageOf(ours), original);
    const double peerPsnr = Psnr(ImageOf(theirs.get()), original);
    char note[128];
    std::snprintf(note, sizeof note, "Optimised palette: PSNR %.1f dB, Leptonica's %.1f dB.", psnr, peerPsnr);
    Note(note);
    constexpr double kSlackDecibels = 3;  // our entries have five bits a channel
    // If Leptonica reaches 35.0 dB, ours must be above 32.0 dB, so speed cannot be bought with a
    // much poorer palette.
    Require(psnr > peerPsnr - kSlackDecibels);
}

void ToGrey(Race& race) {
    const OwnedPix photoPix = PhotoPix();
    test::Bitmap ours;
    OwnedPix theirs;
    // Our call turns the bitmap grey in place, so each round needs a fresh colour copy; otherwise
    // later rounds would time a picture that is already grey. Making the copy is untimed.
    const auto restore = [&] {
        ours = PhotoBitmap(Photo());
        theirs.reset();
    };
    race.Run({
        .prepare = restore,
        .ours = [&] { Require(MV_GrayScaleBitmap(&ours) == StatusOk); },
        .peer = [&] { theirs.reset(pixConvertRGBToLuminance(photoPix.get())); },
    });
    constexpr int kGapOfTheWeights = 33;  // theirs are 0.3, 0.5 and 0.2
    Require(MaxDifference(test::ImageOf(ours), ImageOf(theirs.get())) <= kGapOfTheWeights);
}

const Workload kOptimise("24 bits to an optimised palette of 256 with Floyd-Steinberg",
                         "Leptonica median cut with dithering", 1.0, Optimise);
const Workload kToGrey("24 bits to grey", "Leptonica luminance", 1.0, ToGrey);

}  // namespace
}  // namespace mivo::bench
