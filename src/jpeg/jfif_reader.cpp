/*
 * Turns the headers of a JPEG stream into JpegParams. JfifFindStart puts the reader on a marker,
 * and MarkerReader then takes one marker after another and hands each segment to its own method
 * until a scan header or the end. Tables, slots and sizes gather in the caller's JpegParams, so a
 * later call between scans builds on what earlier ones stored. Whether such a call is between
 * scans is told by params.tiles, which JfifReadMarkers empties before it reads and fills
 * afterwards. Malformed input leaves through Require.
 */
#include "jpeg/jfif.h"
#include "jpeg/markers.h"
#include "jpeg/stamp_block.h"

namespace mivo::jpeg {
namespace {

constexpr size_t kMarkerSearchLimit = 32 + 4000;

// The longest bodies that are read.
constexpr int kMaxFrameHeader = 6 + 3 * kMaxComponents;
constexpr int kMaxScanHeader = 4 + 2 * kMaxComponents;
constexpr int kMaxQuantSegment = 516;
constexpr int kMaxHuffmanSegment = 417;
constexpr int kMaxNumberSegment = 32;

constexpr int kMaxShift = 13;

// Moves to the next marker whose code is in the range, if there is one nearby.
bool JfifFindMarker(ByteReader& in, uint8_t lowest, uint8_t highest) {
    // Peek leaves the position alone, so after a miss the reader stands where it did. After a hit
    // it stands on the prefix byte, as ReadMarker expects.
    const ByteView bytes = in.Peek(kMarkerSearchLimit);
    const auto found = std::ranges::adjacent_find(bytes, [&](uint8_t prefix, uint8_t code) {
        return prefix == kMarkerPrefix && code >= lowest && code <= highest;
    });
    if (found == bytes.end()) return false;
    in.Skip(found - bytes.begin());
    return true;
}

bool StartsWith(ByteView bytes, std::string_view text) {
    // The size is tested first because Peek gives fewer bytes near the end of the input. A short
    // view is simply no match.
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

class MarkerReader {
public:
    // betweenScans_ is settled here once, from the tiles as they are at construction, so the
    // caller must have them right beforehand.
    MarkerReader(ByteReader& in, JpegParams& params, JpegMarkerCallback callback, int64_t headersEnd = kUnknownEnd)
        : in_(in), params_(params), callback_(callback), headersEnd_(headersEnd), betweenScans_(!params.tiles.empty()) {
        in.SetByteOrder(std::endian::big);
    }

    MarkerSummary Read();

private:
    int ReadMarker();
    void ReadSegment(int code);
    int ReadLength(int most, int status = ErrBadFormat);
    int ReadSkippedLength();
    int ReadNumberSegment();
    // Passes over a segment without using its length, by searching for the next marker. The range
    // starts at kSof0, so a 0xFF followed by zero does not count. It includes 0xFF itself, a fill
    // byte that ReadMarker then steps over.
    void JfifSkipSegment() { Require(JfifFindMarker(in_, kSof0, kMarkerPrefix), ErrBadFormat); }
    void JfifReadApp0();
    void ReadStamp(StampBlock stamp, int64_t end);
    void ReadApplicationSegment(int code);
    void JfifReadComment();
    void ReadQuantTables();
    void JfifReadHuffmanTables();
    void JfifReadFrameHeader(int code);
    void JfifReadScanHeader();
    void ReadScanComponent(Scan& scan, int place);

    // The state allows one JFIF segment and, only after it, JFXX segments. In any other case an
    // APP0 is passed over.
    enum class App0 { Ignored, AwaitsJfif, AwaitsJfxx };

    ByteReader& in_;
    JpegParams& params_;
    JpegMarkerCallback callback_;
    int64_t headersEnd_;
    bool betweenScans_;
    // Kept until the scan header, because the marker that sets it may come before the frame header
    // that gives the number of components.
    bool untransformed_ = false;
    App0 app0_ = App0::Ignored;
    MarkerSummary summary_;
};

MarkerSummary MarkerReader::Read() {
    // Only a stream that opens with SOI and APP0 back to back has its APP0 segments interpreted.
    // The four bytes are merely peeked at, so the loop below still reads them as markers.
    if (StartsWith(in_.Peek(4), "\xFF\xD8\xFF\xE0")) app0_ = App0::AwaitsJfif;
    for (int code = ReadMarker(); code != kEoi; code = ReadMarker()) {
        if (code == kSos) {
            JfifReadScanHeader();
            summary_.hasScan = true;
            // The position is now just behind the scan header, where the coded data begin.
            // JfifReadMarkers takes it as the start of the tile.
            break;
        }
        ReadSegment(code);
    }
    return summary_;
}

int MarkerReader::ReadMarker() {
    if (in_.Position() >= headersEnd_) return kEoi;
    for (;;) {
        uint8_t prefix = in_.U8();
        if (prefix == 0) prefix = in_.U8();  // some writers leave a zero behind a segment
        Require(prefix == kMarkerPrefix, ErrBadFormat);
        const uint8_t code = in_.U8();
        if (code != kMarkerPrefix) return code;
        // The second 0xFF may itself be the prefix. For FF FF DB, stepping back one byte makes the
        // next round read FF DB and return 0xDB.
        in_.Skip(-1);
    }
}

void MarkerReader::ReadSegment(int code) {
    switch (code) {
        case kSoi: return;
        case kSof0:
        case kSof1:
        case kSof2: return JfifReadFrameHeader(code);
        case kDht: return JfifReadHuffmanTables();
        case kDqt: return ReadQuantTables();
        case kDri: params_.restartInterval = ReadNumberSegment(); return;
        case kDnl:
            // The number is read in either case, so that the segment is consumed, but once a scan
            // has been read the height stays as it is.
            if (const int lines = ReadNumberSegment(); !betweenScans_) params_.size.height = lines;
            return;
        case kApp0: return JfifReadApp0();
        case kCom: return JfifReadComment();
        default:
            // Codes below APP0 that have no case above, such as those of other frame types, are
            // refused. Above APP15 the segment is passed over by searching.
            Require(code > kApp0, ErrBadFormat);
            return code <= kApp15 ? ReadApplicationSegment(code) : JfifSkipSegment();
    }
}

// Of the body that follows.
int MarkerReader::ReadLength(int most, int status) {
    // The length field counts its own two bytes: 67 means a body of 65. A field of 0 or 1 gives a
    // negative length and fails.
    const int length = in_.U16() - 2;
    Require(length >= 0 && length <= most, status);
    return length;
}

// Of a segment that is passed over by its length. A length below 2 ends the segment after its length field.
int MarkerReader::ReadSkippedLength() {
    return std::max(in_.U16() - 2, 0);
}

int MarkerReader::ReadNumberSegment() {
    const int length = ReadLength(kMaxNumberSegment, ErrJpegSegment);
    Require(length >= 2 && length <= in_.Remaining(), ErrJpegSegment);
    const int number = in_.U16();
    // A body may be longer than the number it carries. The usual length field of 4 leaves nothing
    // to skip.
    in_.Skip(length - 2);
    return number;
}

void MarkerReader::JfifReadApp0() {
    constexpr int kJfifFields = 9;
    constexpr int kJfxxFields = 3;
    const int length = ReadSkippedLength();
    // Fixed before anything is read, so that the Seek at the end lands on the next marker however
    // much of the segment was used.
    const int64_t end = in_.Position() + length;
    if (app0_ == App0::AwaitsJfif && length >= kJfifName.size() + kJfifFields && in_.Match(kJfifName)) {
        app0_ = App0::AwaitsJfxx;
        in_.Skip(2);  // the version
        // Initialisers in braces are evaluated from left to right, which keeps these reads in
        // stream order. Arguments in a plain function call would not have to be.
        params_.density = {static_cast<DensityUnits>(in_.U8()), in_.U16(), in_.U16()};
        ReadStamp({in_.U8(), in_.U8(), 24}, end);
    } else if (app0_ == App0::AwaitsJfxx && length >= kJfxxName.size() + kJfxxFields && in_.Match(kJfxxName)) {
        const uint8_t code = in_.U8();
        const StampBlock stamp = {in_.U8(), in_.U8(), static_cast<uint8_t>(code == kJfxxPaletteStamp ? 8 : 24)};
        if (code == kJfxxPaletteStamp || code == kJfxxRgbStamp) ReadStamp(stamp, end);
    }
    in_.Seek(end);
}

void MarkerReader::ReadStamp(StampBlock stamp, int64_t end) {
    // A stamp with no area, or one larger than the rest of its segment, is dropped without an
    // error, as the picture does not depend on it.
    if (stamp.width == 0 || stamp.height == 0 || stamp.BodySize() > end - in_.Position()) return;
    callback_(kApp0, stamp.With(in_.Take(stamp.BodySize())));
}

void MarkerReader::ReadApplicationSegment(int code) {
    constexpr std::string_view kAdobe = "adobe";
    constexpr size_t kTransformAt = 11;
    const ByteView body = in_.Take(ReadSkippedLength());
    // Setting the bit that separates the cases turns 'A' (65) into 'a' (97), so the identifier
    // matches in any mix of cases.
    const auto lower = [](uint8_t letter) { return letter | ('a' - 'A'); };
    if (code == kApp14 && body.size() >= kAdobe.size() &&
        std::ranges::equal(body.first(kAdobe.size()), kAdobe, {}, lower)) {
        params_.adobe = true;
        // The transform flag follows the five letters and three 16-bit fields: 5 + 6 = 11. A body
        // too short to hold it leaves the picture counted as transformed.
        untransformed_ = body.size() > kTransformAt && body[kTransformAt] == 0;
    }
    callback_(kCom, body);
}

void MarkerReader::JfifReadComment() {
    const int length = ReadSkippedLength();
    const int64_t start = in_.Position();
    const ByteView body = in_.Take(length);
    // The length must match exactly, so a longer comment that merely begins with this text does
    // not turn the picture over. The writer's own signature differs in its last digit and has no
    // such effect.
    if (length == kBottomUpSignature.size() && StartsWith(body, kBottomUpSignature)) params_.topDown = false;
    callback_(kCom, body);
    // A right length leads to a marker or to the known end of the headers. Otherwise the search
    // starts again from the first byte of the body, although the callback has already received the
    // body as first measured.
    if (StartsWith(in_.Peek(1), "\xFF") || in_.Position() == headersEnd_) return;
    in_.Seek(start);  // its length was wrong
    JfifSkipSegment();
}

void MarkerReader::ReadQuantTables() {
    ++summary_.tableSegments;
    const int length = ReadLength(kMaxQuantSegment, ErrJpegQuantTable);
    for (const int64_t end = in_.Position() + length; in_.Position() < end;) {
        // The upper half tells the width of the values and the lower half the slot: 0x11 is a
        // table of 16-bit values for slot 1. A segment may hold several tables, and a later one
        // replaces an earlier one in the same slot.
        const uint8_t kind = in_.U8();
        const bool wide = kind / 16 != 0;
        Require(kind % 16 < params_.quantTables.size(), ErrBadFormat);
        for (uint16_t& value : params_.quantTables[kind % 16].emplace()) value = wide ? in_.U16() : in_.U8();
    }
}

void MarkerReader::JfifReadHuffmanTables() {
    ++summary_.tableSegments;
    const int length = ReadLength(kMaxHuffmanSegment);
    for (const int64_t end = in_.Position() + length; in_.Position() < end;) {
        const uint8_t kind = in_.U8();
        Require(kind / 16 <= 1 && kind % 16 < kHuffmanSlots, ErrBadFormat);
        HuffmanTable table;
        in_.Read(table.counts);
        const size_t count = table.SymbolCount();
        // Must come before the symbols are copied, since the counts are from the file and could
        // add up to more than the table holds.
        Require(count <= table.symbols.size(), ErrBadFormat);
        // No symbol is 0xFF. Where one seems to be, the counts were too high and the next marker has begun.
        const ByteView symbols = in_.Peek(count);
        // If the counts promise 12 symbols but the byte at index 10 is 0xFF, ten are taken and the
        // reader stays on the 0xFF for ReadMarker. Input that ends early also gives fewer than
        // promised.
        const size_t present = std::ranges::find(symbols, kMarkerPrefix) - symbols.begin();
        CopyBytes(table.symbols, in_.Take(present));
        (kind / 16 == 0 ? params_.dcTables : params_.acTables)[kind % 16] = table;
        if (present < count) return;
    }
}

void MarkerReader::JfifReadFrameHeader(int code) {
    const int length = ReadLength(kMaxFrameHeader);
    const int64_t end = in_.Position() + length;
    const uint8_t precision = in_.U8();
    const int height = in_.U16();
    const int width = in_.U16();
    const int count = in_.U8();
    // Samples of more than 8 bits would need other level shifts and ranges throughout: such a frame is not read.
    Require(!betweenScans_ && precision == kBitsPerSample && (count == 1 || count == 3 || count == 4), ErrBadFormat);
    params_.size = {width, height};
    params_.componentCount = count;
    // A progressive frame is taken to have several scans from the start. For others the scan
    // header decides.
    params_.progressive = params_.multiScan = code == kSof2;
    for (int c = 0; c < count; ++c) {
        const int id = in_.U8();
        // The upper half is the factor across and the lower half the factor down: 0x21 gives 2 and
        // 1.
        const int factors = in_.U8();
        Require(id == c || id == c + 1, ErrBadFormat);
        // The MCU of a lone component is one block, whatever its factors (T.81 A.2.2).
        params_.components[c] = {id, count == 1 ? 1 : factors / 16, count == 1 ? 1 : factors % 16, in_.U8()};
    }
    // Catches a segment too short for its component count: three components need 6 + 3 * 3 = 15
    // bytes. A longer one is accepted and its surplus skipped.
    Require(in_.Position() <= end, ErrJpegSegment);
    in_.Seek(end);
}

void MarkerReader::JfifReadScanHeader() {
    const int length = ReadLength(kMaxScanHeader);
    const int64_t end = in_.Position() + length;
    Require(length <= in_.Remaining(), ErrJpegSegment);
    Scan scan = {.componentCount = in_.U8()};
    Require(scan.componentCount >= 1 && scan.componentCount <= params_.componentCount, ErrBadFormat);
    Require(!untransformed_ || params_.componentCount == 1, ErrBadFormat);  // RGB or CMYK, not YCbCr
    // Must precede ReadScanComponent, which chooses by multiScan how to interpret a selector.
    if (scan.componentCount < params_.componentCount) params_.multiScan = true;
    for (int place = 0; place < scan.componentCount; ++place) ReadScanComponent(scan, place);
    // In other frames these three bytes are left to the Seek below, and the scan keeps its default
    // values.
    if (params_.progressive) {
        scan.first = in_.U8();
        scan.last = in_.U8();
        // A byte of 0x21 means that earlier scans stopped at shift 2 and this one refines down to
        // 1.
        const uint8_t shifts = in_.U8();
        scan.previousShift = shifts / 16;
        scan.shift = shifts % 16;
        Require(scan.first <= scan.last && scan.last < kBlockSize && scan.shift <= kMaxShift, ErrBadFormat);
    }
    Require(in_.Position() <= end, ErrJpegSegment);
    in_.Seek(end);
    params_.scan = scan;
}

// The one scan of a frame may count its components from 0 or 1, however the frame did. Other scans must name them.
void MarkerReader::ReadScanComponent(Scan& scan, int place) {
    const int selector = in_.U8();
    const auto components = params_.Components();
    // An unknown selector makes the search end at the component count, which the next check
    // refuses.
    const int c =
        params_.multiScan ? std::ranges::find(components, selector, &Component::id) - components.begin() : place;
    Require(params_.multiScan ? c < params_.componentCount : selector == place || selector == place + 1, ErrBadFormat);
    // Refuses a component named twice in one scan, by looking through the places already filled.
    Require(std::ranges::count(scan.Components().first(place), c) == 0, ErrBadFormat);
    scan.components[place] = c;
    const uint8_t slots = in_.U8();
    params_.components[c].dcSlot = slots / 16;
    params_.components[c].acSlot = slots % 16;
}

}  // namespace

bool JfifFindStart(ByteReader& in) {
    const ByteView head = in.Peek(3);
    if (StartsWith(head, "\xFF\xD8") || StartsWith(head, "\xFF\xFE")) return true;
    const bool prefixed =
        head.size() == 3 && (head[0] == 0 || StartsWith(head, "hs") || (head[0] == 0x18 && head[2] == 0x9C));
    if (!prefixed) return false;
    // From here on a failure leaves the reader moved, so a caller that wants to try another format
    // must rewind.
    in.Skip(2);
    return JfifFindMarker(in, kSoi, kSoi);
}

MarkerSummary JfifReadMarkers(ByteReader& in, JpegParams& params, JpegMarkerCallback callback, int64_t headersEnd) {
    const auto ending = in.EndGives(ErrJpegStream);
    // Must happen before MarkerReader is built. With tiles left from an earlier use it would
    // believe itself between scans and refuse the frame header.
    params.tiles.clear();
    const MarkerSummary summary = MarkerReader(in, params, callback, headersEnd).Read();
    // Set even when no scan was found. From now on a MarkerReader over these params counts as
    // being between scans.
    params.tiles = {{in.Position(), in.Remaining()}};
    return summary;
}

bool JpegReadInterScanMarkers(ByteReader& in, JpegParams& params) {
    if (in.Remaining() == 0) return false;  // data that end with a scan end the picture, as EOI would
    const auto ending = in.EndGives(ErrJpegData);
    return MarkerReader(in, params, kIgnoreMarkers).Read().hasScan;
}

}  // namespace mivo::jpeg
