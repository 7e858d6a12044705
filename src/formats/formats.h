// The formats of this folder, for the table in library/formats.cpp. Each is defined at the end of its own file.
#pragma once

#include "fileio/format.h"

namespace mivo {

extern const Format kBmp;
extern const Format kTiff;
extern const Format kCals, kIoca, kRawFax, kWfx;

}  // namespace mivo
