// The lossless stream: a header, the caller's own bytes, and the rows laid out so that neighbours stay neighbours.
// Rows run right to left and left to right in turn, and colour rows go eight at a time, plane by plane.
#include <algorithm>

#include "codecs/codecs.h"
#include "codecs/predictor.h"

namespace mivo {
namespace {

using Magic = std::array<char, 4>;
constexpr Magic kMagic = {'M', 'V', 'N', 'L'};

struct LosslessStreamHeader {
    Magic magic;
    int32_t width;
    int32_t height;
    int32_t bits;
    int32_t userLength;
    int32_t reserved;
    int32_t colourOrder;
};
static_assert(sizeof(LosslessStreamHeader) == 28);

// A shorter form, which is recognised but never written or decoded.
struct NolossFileHeader {
    Magic magic;
    int16_t width;
    int16_t height;
    int16_t bits;
    int16_t userLength;
    int16_t unused;
    int16_t colourOrder;
};
static_assert(sizeof(NolossFileHeader) == 16);

bool IsStreamDepth(int bits) {
    return bits == 8 || bits == 24;
}

ByteSpan BytesOf(LosslessStreamHeader& header) {
    return {reinterpret_cast<uint8_t*>(&header), sizeof header};
}

// The rows that are coded together, as the coder sees them: one grey row, or three planes of up to eight rows.
class RowGroups {
public:
    RowGroups(const BitmapRecord& bitmap, unsigned bytesPerCall)
        : width_(bitmap.Width), height_(bitmap.Height), planes_(bitmap.BitsPerPixel / 8) {
        const int64_t rowSize = int64_t{width_} * planes_;
        Require(width_ > 0 && height_ > 0 && bytesPerCall > 0 && bytesPerCall % rowSize == 0, ErrBadParameter);
        rowsPerCall_ = static_cast<unsigned>(bytesPerCall / rowSize);
        bytes_.resize(CheckedSize(rowSize * GroupHeight(), ErrNoMemory));
    }

    size_t RowSize() const { return static_cast<size_t>(width_) * planes_; }
    uint64_t TotalSize() const { return uint64_t{RowSize()} * height_; }
    unsigned RowsOfCall() const { return std::min<unsigned>(rowsPerCall_, height_ - row_); }
    bool Done() const { return row_ == height_; }

    // Whether the rows so far make whole groups.
    bool BetweenGroups() const { return row_ % FullHeight() == 0 || Done(); }

    // The group of the row in hand.
    ByteSpan Group() { return ByteSpan(bytes_).first(RowSize() * GroupHeight()); }

    // Calls move(byte of the row, its place in the group) for a whole row, and goes on to the next.
    template <class Byte, class Move>
    void PassRow(Byte* row, Move move) {
        const int width = width_;
        const size_t planes = planes_;
        for (size_t plane = 0; plane < planes; ++plane) {
            uint8_t* line = &bytes_[(plane * GroupHeight() + row_ % FullHeight()) * width];
            const int step = row_ % 2 == 0 ? -1 : 1;
            if (step < 0) line += width - 1;
            for (int x = 0; x < width; ++x) move(row[x * planes + plane], line[x * step]);
        }
        ++row_;
    }

private:
    static constexpr int kColorGroupHeight = 8;

    int FullHeight() const { return planes_ == 1 ? 1 : kColorGroupHeight; }
    int GroupHeight() const { return std::min(FullHeight(), height_ - row_ + row_ % FullHeight()); }

    int width_;
    int height_;
    int planes_;
    unsigned rowsPerCall_;
    int row_ = 0;
    Bytes bytes_;
};

template <class Callback>
struct StreamRequest {
    const BitmapRecord& bitmap;
    unsigned bytesPerCall;
    uint8_t* buffer;
    unsigned bufferSize;
    Callback callback;
    void* userData;

    template <class Staging>
    Staging Open() const {
        Require(buffer && bufferSize > 0 && callback, ErrBadParameter);
        return {{buffer, bufferSize}, callback, userData};
    }
};

class Compression {
public:
    explicit Compression(const StreamRequest<CompressDataWriteCallback>& request)
        : out_(request.Open<StagingWriter>()), groups_(request.bitmap, request.bytesPerCall) {}

    void WriteHeader(LosslessStreamHeader header, ByteView userBytes) {
        out_.Write(BytesOf(header));
        out_.Write(userBytes);
    }

    void Take(const uint8_t* rows) {
        if (groups_.Done()) return;
        for (unsigned left = groups_.RowsOfCall(); left > 0; --left, rows += groups_.RowSize()) {
            const ByteView group = groups_.Group();
            groups_.PassRow(rows, [](uint8_t byte, uint8_t& place) { place = byte; });
            if (groups_.BetweenGroups()) encoder_.Write(group);
        }
        if (!groups_.Done()) return;
        encoder_.Finish();
        out_.Flush();
    }

private:
    StagingWriter out_;
    RowGroups groups_;
    NolossEncoder encoder_{out_};
};

class Decompression {
public:
    explicit Decompression(const StreamRequest<DecompressDataReadCallback>& request)
        : in_(request.Open<StagingReader>()), groups_(request.bitmap, request.bytesPerCall) {}

    void ReadHeader(BitmapRecord& bitmap, int* userLength, uint8_t* userBytes) {
        LosslessStreamHeader header;
        in_.Read(BytesOf(header));
        Require(header.magic == kMagic && header.bits == bitmap.BitsPerPixel, ErrRead);
        Require(header.width == bitmap.Width && header.height == bitmap.Height, ErrRead);
        if (userLength) *userLength = header.userLength;
        if (userBytes && header.userLength > 0) {
            in_.Read({userBytes, static_cast<size_t>(header.userLength)});
        } else {
            in_.Skip(header.userLength);
        }
        bitmap.ColourOrder = header.colourOrder;
    }

    void Give(uint8_t* rows) {
        Require(!std::exchange(broken_, true), ErrRead);
        for (unsigned left = groups_.RowsOfCall(); left > 0; --left, rows += groups_.RowSize()) {
            if (groups_.BetweenGroups()) decoder_.Read(groups_.Group());
            groups_.PassRow(rows, [](uint8_t& byte, uint8_t place) { byte = place; });
        }
        broken_ = false;
    }

private:
    StagingReader in_;
    RowGroups groups_;
    NolossDecoder decoder_{in_, groups_.TotalSize()};
    bool broken_ = false;  // the last call did not reach its end
};

// The one stream of the process, in one direction or the other.
struct LosslessStreamState {
    Owned<Compression> compression;
    Owned<Decompression> decompression;
} stream;

template <class Header>
bool DescribeStream(const Header& header, FileInfoRecord& info) {
    Describe(info, FmtNoloss, header.width, header.height, header.bits, "MIVO NOLOSS");
    info.ColourOrder = header.colourOrder;
    info.HeaderSize = CheckedSize(int64_t{sizeof header} + std::max<int>(header.userLength, 0));
    return header.magic == kMagic && header.width > 0 && header.height > 0;
}

// The short form has its height where the long one has the upper half of its width. Only when that is not 0 can the
// bytes be either, and then the long form must also have its reserved field as it is written.
bool NolossReadFileInfo(ByteReader& in, FileInfoRecord& info) {
    if (const ByteView head = in.Peek(sizeof(LosslessStreamHeader)); head.size() == sizeof(LosslessStreamHeader)) {
        const auto header = LoadUnaligned<LosslessStreamHeader>(head.data());
        const bool plausible = IsStreamDepth(header.bits) && (header.width <= UINT16_MAX || header.reserved == 0);
        if (plausible && DescribeStream(header, info)) return true;
    }
    return DescribeStream(LoadUnaligned<NolossFileHeader>(in.Take(sizeof(NolossFileHeader)).data()), info);
}

}  // namespace

const Format kNoloss = {.probe = NolossReadFileInfo};

}  // namespace mivo

using namespace mivo;

int MV_API MV_StartCompressData(BitmapRecord* bitmap, CompressDataWriteCallback callback, unsigned rowBytesPerCall,
                                unsigned bufferSize, unsigned char* buffer, int userLength, const void* userBytes,
                                void* userData) {
    return Guard([&] {
        stream = {};
        const BitmapRecord& record = Required(bitmap, ErrNoBitmap);
        const int bits = record.BitsPerPixel;
        Require(bits == 24 || (bits == 8 && (record.Flags & BmpFlagGreyPalette)), ErrBitsPerPixel);
        Require(userBytes || userLength < 1, ErrBadParameter);
        auto started = MakeOwned<Compression>(
            StreamRequest<CompressDataWriteCallback>{record, rowBytesPerCall, buffer, bufferSize, callback, userData});
        started->WriteHeader({kMagic, record.Width, record.Height, bits, userLength, 0, record.ColourOrder},
                             {static_cast<const uint8_t*>(userBytes), static_cast<size_t>(std::max(userLength, 0))});
        stream.compression = std::move(started);
    });
}

int MV_API MV_CompressData(const void* rows) {
    return Guard([&] { Required(stream.compression.get()).Take(&Required(static_cast<const uint8_t*>(rows))); });
}

void MV_API MV_EndCompressData() {
    stream.compression.reset();
}

int MV_API MV_StartDecompressData(BitmapRecord* bitmap, DecompressDataReadCallback callback, unsigned bufferSize,
                                  unsigned char* buffer, unsigned rowBytesPerCall, int* userLength, void* userBytes,
                                  void* userData) {
    return Guard([&] {
        stream = {};
        BitmapRecord& record = Required(bitmap, ErrNoBitmap);
        Require(IsStreamDepth(record.BitsPerPixel), ErrRead);
        auto started = MakeOwned<Decompression>(
            StreamRequest<DecompressDataReadCallback>{record, rowBytesPerCall, buffer, bufferSize, callback, userData});
        started->ReadHeader(record, userLength, static_cast<uint8_t*>(userBytes));
        stream.decompression = std::move(started);
    });
}

int MV_API MV_DecompressData(void* rows) {
    return Guard([&] { Required(stream.decompression.get()).Give(&Required(static_cast<uint8_t*>(rows))); });
}

void MV_API MV_EndDecompressData() {
    stream.decompression.reset();
}
