// The transition effects, each an order in which to paint the pieces of an area.
#pragma once

#include "core/scope.h"
#include "mivo.h"

namespace mivo {

constexpr bool IsPaintEffect(int effect) {
    return effect >= PaintEffectPlain && effect <= PaintEffectWipeDownInterleaved;
}

// Reports progress between the pieces. They cover the area, which is not empty, exactly once, so that any raster
// operation ends as the plain paint does. Only the parts of pieces that lie in `shown` are painted, and a piece with
// none is left out; the order of the rest and the progress calls are those of the whole area.
void ForEachPiece(int effect, const RECT& area, const RECT& shown, FunctionRef<void(const RECT&)> paint);

}  // namespace mivo
