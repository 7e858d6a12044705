// The marker segments of an interchange stream (T.81 Annex B), with those of JFIF.
#pragma once

#include "fileio/byte_reader.h"
#include "fileio/byte_writer.h"
#include "jpeg/params.h"

namespace mivo::jpeg {

// What a reader meets beside the picture: a StampBlock under kApp0; comments and application segments under kCom.
using JpegMarkerCallback = FunctionRef<void(int code, ByteView bytes)>;
inline constexpr auto kIgnoreMarkers = [](int, ByteView) {};

// Moves to the first marker, which may lie behind one of a few known kinds of prefix. False if this is no JPEG stream.
bool JfifFindStart(ByteReader& in);

struct MarkerSummary {
    bool hasScan = false;  // or else the stream has ended
    int tableSegments = 0;
};

// Where the headers are known to end: a marker that would begin there or later counts as EOI, while a segment that
// begins before it is read whole. kUnknownEnd where only the end of the input ends them.
inline constexpr int64_t kUnknownEnd = INT64_MAX;

// Reads from there to the end of the first scan header, and makes all that follows the one tile.
MarkerSummary JfifReadMarkers(ByteReader& in, JpegParams& params, JpegMarkerCallback callback,
                              int64_t headersEnd = kUnknownEnd);

// Reads from the marker that ends a scan to the end of the next one's header. False at EOI, or at the end of the input.
bool JpegReadInterScanMarkers(ByteReader& in, JpegParams& params);

// The segments that a caller adds. Empty ones are left out.
struct JfifExtras {
    ByteView stamp;
    ByteView app1;
    ByteView comment;
};

void JpegWriteHeaders(ByteWriter& out, const JpegParams& params, const JfifExtras& extras);
void JpegWriteEnd(ByteWriter& out);

using namespace std::string_view_literals;

// The identifiers of the two APP0 segments, and the library's signatures.
inline constexpr auto kJfifName = "JFIF\0"sv;
inline constexpr auto kJfxxName = "JFXX\0"sv;
inline constexpr auto kBottomUpSignature = "MIVO Imagingworks Inc. V1.00\0"sv;
inline constexpr auto kSignature = "MIVO Imagingworks Inc. V1.01\0"sv;

enum JfxxCode { kJfxxPaletteStamp = 0x11, kJfxxRgbStamp = 0x13 };

}  // namespace mivo::jpeg
