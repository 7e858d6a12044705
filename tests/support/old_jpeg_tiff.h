// TIFF files with compression 6 in the forms that other programs wrote, and that none at hand still writes.
#pragma once

#include <map>

#include "support/format_cases.h"

namespace mivo::test {

struct OldJpegTiff {
    enum Form {
        Strips,          // tables by their tags, and bare strips
        StreamInStrips,  // the stream's headers, and strips that point into its data
        WholeStream,     // one strip that is the stream
        // The stream's headers with no scan and no DRI, and tables by their tags; the strips hold the intervals, each
        // on its own, the first behind the scan's header and the last before EOI.
        TablesOnlyStream,
    };
    struct Entry {
        int type;  // SHORT or LONG
        std::vector<int> values;
    };

    // From the output of `cjpeg -restart N`, whose restart intervals become the strips. Its body is that output
    // itself, but for TablesOnlyStream.
    OldJpegTiff(const File& jfif, Form form);

    File Bytes() const;

    File body;
    std::map<int, Entry> entries;
};

}  // namespace mivo::test
