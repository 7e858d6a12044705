// The table of formats.
#include "formats/formats.h"

#include "codecs/codecs.h"
#include "jpeg/jpeg_file.h"

namespace mivo {

// In the order of probing: strong signatures first, and last the headerless fax, which only the caller can recognise.
// clang-format off
static constexpr const Format* kFormats[] = {
    &kJpegFamily,

    &kBilevel,

    &kTiff,

    &kTga,

    &kBmp,

    &kPcx,

    &kCals,

    &kGif,
    &kPng,

    &kNoloss,

    // 11 WMF, 12 EPS

    // 13 PSD

    // 14 MacPaint

    &kGem,
    &kMsp,
    &kWpg,

    // 18 Sun raster, 19 PICT

    &kWfx, &kIoca,

    // 22 Photo CD

    &kRawFax,
};
// clang-format on

std::span<const Format* const> Formats() {
    return kFormats;
}

}  // namespace mivo
