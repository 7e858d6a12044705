// The table of formats.
#include "formats/formats.h"

#include "codecs/codecs.h"
#include "jpeg/jpeg_file.h"

namespace mivo {

// In the order of probing: strong signatures first, and last the headerless fax, which only the caller can recognise.
static constexpr const Format* kFormats[] = {
    &kJpegFamily, &kBilevel,  &kTiff, &kTga, &kBmp, &kPcx,       &kCals, &kGif, &kPng,  &kNoloss,  &kWmf,    &kEps,
    &kPsd,        &kMacPaint, &kGem,  &kMsp, &kWpg, &kSunRaster, &kPict, &kWfx, &kIoca, &kPhotoCd, &kRawFax,
};

std::span<const Format* const> Formats() {
    return kFormats;
}

}  // namespace mivo
