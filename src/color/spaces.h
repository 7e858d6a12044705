// Lines in other colour spaces.
#pragma once

#include "core/memory.h"

namespace mivo {

// These allocate nothing. In a space of three bytes to the pixel, the two lines may be the same one.
void ConvertFromBgr(ColorSpace space, ByteView source, ByteSpan target, size_t pixels);
void ConvertToBgr(ColorSpace space, ByteView source, ByteSpan target, size_t pixels);

}  // namespace mivo
