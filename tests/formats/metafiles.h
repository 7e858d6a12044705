// Metafiles made by hand.
#pragma once

#include <algorithm>

#include "support/format_cases.h"

namespace mivo::test {

// A function and its parameters.
using MetaRecord = std::vector<int>;

// With the header before the records and the end record after them.
inline File PlainMetafile(const std::vector<MetaRecord>& records, int objects = 0) {
    FileBuilder body;
    int largest = 3;
    for (const MetaRecord& record : records) {
        const int words = static_cast<int>(record.size()) + 2;
        largest = std::max(largest, words);
        body.U32({words});
        for (const int word : record) body.U16({word});
    }
    body.U32({3}).U16({0});
    const int words = 9 + static_cast<int>(body.size()) / 2;
    return FileBuilder().U16({1, 9, 0x300}).U32({words}).U16({objects}).U32({largest}).U16({0}).Append(body);
}

inline File PlaceableMetafile(RECT box, int unitsPerInch, const File& plain = PlainMetafile({})) {
    const int checksum = 0xCDD7 ^ 0x9AC6 ^ box.left ^ box.top ^ box.right ^ box.bottom ^ unitsPerInch;
    FileBuilder file;
    return file.U16({0xCDD7, 0x9AC6, 0, box.left, box.top, box.right, box.bottom, unitsPerInch, 0, 0, checksum})
        .Append(plain);
}

}  // namespace mivo::test
