// IOCA: a segment of self-defining fields around CCITT codes. It is the whole file, or is cut anywhere into the
// payloads of MO:DCA structured fields. Numbers are big-endian.
#include "core/settings.h"
#include "formats/fax_page.h"
#include "formats/formats.h"

namespace mivo {
namespace {

// Each three in the order of their compression codes.
constexpr FormatIds kIds = {FmtIocaModcaG3, FmtIocaModcaG3_2D, FmtIocaModcaG4, FmtIocaG3, FmtIocaG3_2D, FmtIocaG4};

enum FieldCode : unsigned {
    kBeginSegment = 0x70,
    kEndSegment = 0x71,
    kBeginContent = 0x91,
    kEndContent = 0x93,
    kImageSize = 0x94,
    kEncoding = 0x95,
    kElementSize = 0x96,
    kLookUpTable = 0x97,
    kElementStructure = 0x9B,
    kLongField = 0xFE,  // the first byte of the fields that have two bytes each for code and length
    kImageData = 0xFE92,
};
enum Compression { kGroup3 = 0x80, kGroup4 = 0x82 };
enum Recording { kTopToBottom = 1, kBottomToTop = 3 };
enum UnitBase { kTenInches, kTenCentimetres, kNoUnit };

constexpr uint8_t kImageObject = 0xFF;
// Tells a bare segment from a wrapped one when reading. When writing, it opens the segment in both
// forms.
constexpr uint8_t kBareStart[] = {kBeginSegment, 0, kBeginContent, 1, kImageObject};
constexpr int kSizeLength = 9;
constexpr int kLongHeadSize = 4;
constexpr int kLargestNumber = INT16_MAX;

enum StructuredType : unsigned { kDescriptor = 0xA6FB, kPictureData = 0xEEFB };
constexpr uint8_t kStructuredClass = 0xD3;
constexpr uint8_t kHasExtension = 1;
constexpr int kIntroducerSize = 8;

// ---- Reading ----

struct StructuredField {
    unsigned type;
    int payload;
};

// Moves on to the payload; nothing if no sound introducer comes next.
std::optional<StructuredField> ReadIntroducer(ByteReader& in) {
    // Peek takes nothing, so a tail shorter than an introducer gives no field instead of an error.
    if (in.Peek(kIntroducerSize).size() < kIntroducerSize) return {};
    const int length = in.U16();
    if (in.U8() != kStructuredClass || length > kLargestNumber) return {};
    // The stored length counts the introducer too: 17 means a payload of 9. A length below 8 gives
    // a negative payload, which the last line turns down.
    StructuredField field = {in.U16(), length - kIntroducerSize};
    const bool extended = in.U8() & kHasExtension;
    in.Skip(2);
    if (extended) {
        const int extension = in.AtEnd() ? 0 : in.U8();
        if (extension == 0) return {};
        in.Skip(extension);
        field.payload -= 1 + extension;
    }
    return field.payload >= 0 ? std::optional(field) : std::nullopt;
}

// Each run of picture-data fields is a page. Seeks the wanted one, or else the last, and returns its number.
int SeekPage(ByteReader& in, int wanted) {
    // With picture data in fields 1, 2 and 4 and another type in field 3, page 1 starts at field 1
    // and page 2 at field 4. If page 5 is wanted, the result is 2. With no picture data the result
    // is 0 and the reader goes back to the start.
    int page = 0;
    int64_t pageStart = 0;
    for (bool inPage = false; page < wanted;) {
        // Taken before the introducer, because TakeUpTo reads that introducer again.
        const int64_t start = in.Position();
        const std::optional<StructuredField> field = ReadIntroducer(in);
        if (!field) break;
        if (field->type == kPictureData && !inPage) {
            ++page;
            pageStart = start;
        }
        inPage = field->type == kPictureData;
        in.Skip(field->payload);
    }
    in.Seek(pageStart);
    return page;
}

// The bytes of the wanted page's segment. As a ChunkSource, the contents of its image-data fields.
class Segment final : public ChunkSource {
public:
    struct Field {
        unsigned code;
        size_t length;
    };

    explicit Segment(ByteReader& in) : in_(in), bare_(std::ranges::equal(in.Peek(sizeof kBareStart), kBareStart)) {
        // Must come before SeekPage, which reads the introducers' numbers in this order.
        in.SetByteOrder(std::endian::big);
        if (bare_) {
            // The whole file counts as one payload, so TakeUpTo looks for no introducer until the
            // file is used up.
            payloadLeft_ = static_cast<size_t>(in.Size());
        } else {
            page_ = SeekPage(in, WantedPage());
        }
    }

    bool IsBare() const { return bare_; }
    int Page() const { return page_; }  // 0 when there is none

    // The header is read through here byte by byte, so a field or even a number may be cut between
    // two payloads.
    unsigned U8() {
        const ByteView byte = TakeUpTo(1);
        Require(!byte.empty(), ErrRead);
        return byte[0];
    }

    unsigned U16() {
        // A statement of its own, since the operands of | have no fixed order of evaluation.
        const unsigned high = U8();
        return high << 8 | U8();
    }

    void Skip(size_t count) {
        for (; count > 0; --count) U8();
    }

    // Reads a field's code and length.
    Field Next() {
        const unsigned first = U8();
        // FE 92 10 00 gives code 0xFE92 and length 4096, while 94 09 gives code 0x94 and length 9.
        const Field field = first == kLongField ? Field{first << 8 | U8(), U16()} : Field{first, U8()};
        dataLeft_ = field.code == kImageData ? field.length : 0;
        return field;
    }

    // The decoder reads ahead, so a missing or damaged trailer must be no more than the end of the data.
    ByteView NextChunk() override {
        // Passes over empty image-data fields. Any other field, or a failure to read one, ends the
        // data for good.
        while (dataLeft_ == 0 && !ended_) {
            ended_ = Guard([&] { return Next().code == kImageData ? StatusOk : StatusFailed; }) != StatusOk;
        }
        // May be less than the field holds if a payload ends first. The rest then comes with the
        // next calls.
        const ByteView bytes = TakeUpTo(dataLeft_);
        dataLeft_ -= bytes.size();
        return bytes;
    }

private:
    // Gives bytes from one payload only, and moves on to the next picture-data field when that is
    // used up. The loop passes over empty payloads. A structured field of another type ends the
    // page.
    ByteView TakeUpTo(size_t count) {
        while (payloadLeft_ == 0 && !ended_) {
            const std::optional<StructuredField> field = ReadIntroducer(in_);
            ended_ = !field || field->type != kPictureData;
            if (!ended_) payloadLeft_ = field->payload;
        }
        // Peek limits the count to what the file still has, so a file that is cut short yields
        // fewer bytes and does not throw here.
        const ByteView bytes = in_.Take(in_.Peek(std::min(count, payloadLeft_)).size());
        payloadLeft_ -= bytes.size();
        return bytes;
    }

    ByteReader& in_;
    bool bare_;
    int page_ = 1;
    size_t payloadLeft_ = 0;
    size_t dataLeft_ = 0;
    bool ended_ = false;
};

void Expect(bool condition) {
    Require(condition, ErrBadFormat);
}

void ReadSize(Segment& segment, LoadInfoRecord& page) {
    const unsigned unit = segment.U8();
    // The order of the pointers is the order of the numbers in the field.
    for (int* number : {&page.LiXResolution, &page.LiYResolution, &page.LiWidth, &page.LiHeight}) {
        *number = static_cast<int>(segment.U16());
        Expect(*number <= kLargestNumber);
    }
    Expect(unit <= kNoUnit && page.LiWidth > 0 && page.LiHeight > 0);
    for (int* resolution : {&page.LiXResolution, &page.LiYResolution}) {
        // Both units become dots per inch: 2000 per ten inches gives 200, and 787 per ten
        // centimetres gives 199, rounded down. Without a unit the numbers stay as they are.
        if (unit == kTenInches) *resolution /= 10;
        if (unit == kTenCentimetres) *resolution = *resolution * 254 / 1000;
    }
}

void ReadEncoding(Segment& segment, bool hasBitOrder, LoadInfoRecord& page) {
    const unsigned compression = segment.U8();
    const unsigned recording = segment.U8();
    const unsigned lsbFirst = hasBitOrder ? segment.U8() : 0;
    Expect(compression >= kGroup3 && compression <= kGroup4);
    Expect((recording == kTopToBottom || recording == kBottomToTop) && lsbFirst <= 1);
    // The identifiers follow the compression codes, so 0x82 in a bare segment gives FmtIocaG3 + 2,
    // which is FmtIocaG4.
    page.LiFormat = (segment.IsBare() ? FmtIocaG3 : FmtIocaModcaG3) + static_cast<int>(compression - kGroup3);
    // LiInverted comes from the element structure, which may stand before or after the encoding.
    // Each of the two keeps the other's flags.
    page.LiFlags &= LiInverted;
    page.LiFlags |= (recording == kTopToBottom ? LiTopDown : 0) | (lsbFirst ? LiLsbFirst : 0);
}

void ReadParameter(Segment& segment, Segment::Field field, LoadInfoRecord& page) {
    switch (field.code) {
        case kImageSize: Expect(field.length == kSizeLength); return ReadSize(segment, page);
        case kEncoding:
            Expect(field.length == 2 || field.length == 3);
            return ReadEncoding(segment, field.length == 3, page);
        case kElementSize: return Expect(field.length == 1 && segment.U8() == 1);
        case kLookUpTable: Expect(field.length == 1); return segment.Skip(1);
        case kElementStructure:
            Expect(field.length >= 6 && field.length <= 8);
            page.LiFlags = (page.LiFlags & ~LiInverted) | (segment.U8() & 1 ? LiInverted : 0);
            return segment.Skip(field.length - 1);
        default: Fail(ErrBadFormat);
    }
}

// Leaves the segment at the first of the codes.
LoadInfoRecord ReadHeader(Segment& segment) {
    Segment::Field field = segment.Next();
    Expect(field.code == kBeginSegment && (field.length == 0 || field.length == 4));
    segment.Skip(field.length);  // its name
    field = segment.Next();
    // The object byte is read only once the code and length are right.
    Expect(field.code == kBeginContent && field.length == 1 && segment.U8() == kImageObject);

    LoadInfoRecord page = {.LiBits = 1};
    while ((field = segment.Next()).code != kImageData) ReadParameter(segment, field, page);
    // Zero means that the encoding or the size never came before the data. Both are needed to
    // decode.
    Expect(page.LiFormat != 0 && page.LiWidth != 0);
    return page;
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    Segment segment(in);
    if (segment.Page() == 0) return false;
    DescribeFaxPage(info, ReadHeader(segment));
    info.Pages = segment.Page();
    return true;
}

void Read(ByteReader& in, Loader& out) {
    Segment segment(in);
    // ReadHeader stops right after the head of the first image-data field, and the decoder then
    // draws its chunks from the same segment.
    ReadFaxPage(segment, ReadHeader(segment), out);
}

// ---- Writing ----

// As a Stream, it takes the codes in order and packs them into image-data fields.
class SegmentWriter final : public Stream {
public:
    // The identifiers of bare segments come after the wrapped ones.
    explicit SegmentWriter(SaveJob& job) : job_(job), bare_(job.Request().format >= FmtIocaG3), out_(job.Create()) {
        out_.SetByteOrder(std::endian::big);
        data_.reserve(Capacity());
    }

    void Begin() {
        // The start has 5 bytes, the image size 2 + 9, the encoding 2 + 3 and the element size 2 +
        // 1, which makes 24. It must change with any field written below.
        constexpr int kHeaderLength = 24;
        const auto compression = kGroup3 + job_.Request().format - (bare_ ? FmtIocaG3 : FmtIocaModcaG3);
        Introduce(kDescriptor, kSizeLength);
        if (!bare_) WriteSize();
        Introduce(kPictureData, kHeaderLength);
        out_.Write(kBareStart);
        Put({kImageSize, kSizeLength});
        WriteSize();
        // Top to bottom matches the order in which WriteFaxPage codes the rows.
        Put({kEncoding, 3, static_cast<uint8_t>(compression), kTopToBottom, 0});
        Put({kElementSize, 1, 1});
    }

    // The offset is ignored, so the writer on top must never go back. A full field is written only
    // when more bytes come, so End does not add an empty one after it.
    void WriteAt(int64_t /*offset*/, ByteView bytes) override {
        while (!bytes.empty()) {
            if (data_.size() == Capacity()) WriteDataField();
            const ByteView part = bytes.first(std::min(bytes.size(), Capacity() - data_.size()));
            data_.insert(data_.end(), part.begin(), part.end());
            bytes = bytes.subspan(part.size());
        }
    }

    void End() {
        constexpr uint8_t kTrailer[] = {kEndContent, 0, kEndSegment, 0};
        WriteDataField();
        Introduce(kPictureData, sizeof kTrailer);
        out_.Write(kTrailer);
    }

private:
    // With 4 bytes of field head and 8 of introducer, a full structured field has 8188 bytes, well
    // within the length that ReadIntroducer accepts.
    static constexpr size_t kWrappedCapacity = 8176;

    size_t ReadAt(int64_t /*offset*/, ByteSpan /*bytes*/) override { return 0; }
    int64_t Size() override { return 0; }

    size_t Capacity() const { return bare_ ? UINT16_MAX : kWrappedCapacity; }
    void Put(std::initializer_list<uint8_t> bytes) { out_.Write(bytes); }

    void Introduce(StructuredType type, size_t payload) {
        // Bare segments have no introducers, so callers can announce every payload without asking
        // which form is written.
        if (bare_) return;
        out_.U16(kIntroducerSize + payload);
        out_.U8(kStructuredClass);
        out_.U16(type);
        out_.Zeros(3);
    }

    void WriteSize() {
        out_.U8(kTenInches);
        for (const int resolution : {job_.Bitmap().XResolution, job_.Bitmap().YResolution}) {
            // The number is per ten inches: 200 becomes 2000. The clamp to 3276 keeps the product
            // within kLargestNumber.
            out_.U16(10 * std::clamp(resolution, 0, kLargestNumber / 10));
        }
        out_.U16(job_.Width());
        out_.U16(job_.Height());
    }

    void WriteDataField() {
        Introduce(kPictureData, kLongHeadSize + data_.size());
        out_.U16(kImageData);
        out_.U16(data_.size());
        out_.Write(data_);
        data_.clear();
    }

    const SaveJob& job_;
    bool bare_;
    ByteWriter& out_;
    Bytes data_;
};

void Write(SaveJob& job) {
    job.RequireDepth({1});
    job.RequireSizeUpTo(kLargestNumber, kLargestNumber);
    SaveRows rows(job);
    // The constructor creates the output, so this comes after the checks and the rows.
    SegmentWriter segment(job);
    ByteWriter codes(segment);
    segment.Begin();
    WriteFaxPage(rows, {CodingOf(job.Request().format), job.Width()}, codes);
    // Brings the codes still held by the writer into the segment. End must come later, or they
    // would miss the last data field.
    codes.Flush();
    segment.End();
}

}  // namespace

const Format kIoca = {.probe = Probe, .reads = kIds, .read = Read, .writes = kIds, .write = Write};

}  // namespace mivo
