// DCX: a directory of offsets in front of whole PCX files. A file without the directory counts as one page.
#pragma once

#include "fileio/color_table.h"
#include "fileio/save.h"

namespace mivo {

// An 8-bit page ends in a marker and 256 colours, which are found by counting back from its end.
inline constexpr int kPcxPaletteSize = 1 + kMaxColors * EntrySize(EntryLayout::Rgb);

struct DcxPage {
    int number;
    int64_t start;
    int64_t end;
};

// The page with this number, from 1, or else the last one.
DcxPage FindDcxPage(ByteReader& in, int number);

// Has writePage add a page to the job's file. A file that is no DCX becomes one: with its picture as the first page
// if isPage says that it holds one, and otherwise empty.
void AppendDcxPage(SaveJob& job, bool (*isPage)(ByteReader&), FunctionRef<void(ByteWriter&)> writePage);

}  // namespace mivo
