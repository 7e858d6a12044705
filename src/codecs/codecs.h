// The formats of this folder, for the table in library/formats.cpp.
#pragma once

#include "fileio/format.h"

namespace mivo {

extern const Format kBilevel;
extern const Format kNoloss;

}  // namespace mivo
