// Leptonica's side of the races that go through its pictures.
#pragma once

#include <leptonica/allheaders.h>

#include <memory>

namespace mivo::bench {

struct DestroyPix {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using OwnedPix = std::unique_ptr<PIX, DestroyPix>;

}  // namespace mivo::bench
