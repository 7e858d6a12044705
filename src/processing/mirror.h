// The changes of orientation that need no second bitmap.
#pragma once

#include "mivo.h"

namespace mivo {

void RotateBitmap180(BitmapRecord& bitmap);

}  // namespace mivo
