// One CCITT page, as headerless fax, fax files, IOCA and CALS all hold it. A LoadInfoRecord describes it.
#pragma once

#include "fileio/loader.h"
#include "fileio/save.h"
#include "formats/tiff/ccitt.h"

namespace mivo {

// The coding that one of those formats' identifiers stands for; T.6 for any that names no other.
CcittCoding CodingOf(int format);

void DescribeFaxPage(FileInfoRecord& info, const LoadInfoRecord& page);

// Begins the picture and delivers its rows. The source format is LiFormat unless another is given.
void ReadFaxPage(ChunkSource& codes, const LoadInfoRecord& page, Loader& out, int sourceFormat = 0);

// Codes all the rows, from the top, and the end-of-page mark. `inspect` sees each row as `rows` gives it.
void WriteFaxPage(
    SaveRows& rows, CcittFormat format, ByteWriter& out, FunctionRef<void(ByteView)> inspect = [](ByteView) {});

}  // namespace mivo
