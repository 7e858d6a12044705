// Describing and loading the page that the options name.
#pragma once

#include "fileio/loader.h"

namespace mivo::tiff {

bool Probe(ByteReader& in, FileInfoRecord& info);
void Read(ByteReader& in, Loader& out);

}  // namespace mivo::tiff
