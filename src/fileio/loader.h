// The frame around every reader. A reader describes its picture and hands over the rows as the file has them; what
// the caller asked for (size, depth, colour order, storage, a callback) is dealt with here.
#pragma once

#include <optional>

#include "core/rows.h"
#include "fileio/format.h"
#include "fileio/line_adapter.h"
#include "fileio/resize.h"

namespace mivo {

struct Resolution {
    int x = 0;
    int y = 0;
};

// What a format's own MV_Load...File offers. MV_LoadFile offers the same for all.
enum class Offers {
    Usual,            // scaling, colour order and dithering
    TrueColorAlso,    // those, and 24 bits from 16 or 32
    OnlyWhatMustFit,  // rows as they are stored, unless the record has storage of another size or depth
};

struct Picture {
    int format = 0;  // becomes SourceFormat
    int width = 0;
    int height = 0;
    int bits = 0;
    int view = ViewTopDown;
    int order = OrderRgb;
    Palette palette{};
    std::optional<int> colors{};             // when the file has fewer than its depth can index
    std::optional<Resolution> resolution{};  // without one the record has the default
    POINT origin{};
    int grayResponseUnit = 0;
    bool interlaced = false;  // the rows come in GIF's four passes
    bool passes = false;      // the rows come once for each pass of a multi-scan JPEG frame: BmpFlagJpegOption
    bool ownPalette = false;  // a palette that the format implies counts as the file's: BmpFlagFilePalette
    Offers offers = Offers::Usual;
};

// The row numbers of a picture in the order in which they arrive.
class RowSequence {
public:
    RowSequence() = default;
    RowSequence(int height, bool interlaced) : height_(height), pass_(interlaced ? 0 : kPlain) {}

    int Left() const { return height_ - taken_; }
    int Next();

private:
    static constexpr int kPlain = 4;

    int height_ = 0;
    int pass_ = kPlain;
    int taken_ = 0;
    int next_ = 0;
};

// Where the rows go.
struct RowTargets {
    bool store = false;
    RowCallback callback = nullptr;
    void* userData = nullptr;
};

class Loader : Pinned {
public:
    // ---- For readers ----

    // Throws ErrBadImageSize for a size that is negative or too large, and ErrBadFormat for an unknown depth.
    void Begin(const Picture& picture);

    // The bytes of one of the file's rows, without padding.
    size_t RowSize() const { return rowSize_; }

    // A row to decode into, of RowSize. It starts as zeros and keeps its contents when it is delivered.
    ByteSpan Row();

    // Hands over the next row, which is at least RowSize long. Rows beyond the height are ignored.
    void Deliver(ByteView row);
    void Deliver() { Deliver(Row()); }

    // Hands over several rows, each padded to a multiple of 4 bytes. A callback may change them.
    void DeliverBand(ByteSpan rows, int count);

    // Where the next rows, up to `count` of them at `stride` bytes apart, may be written as the caller is to get them,
    // so that they need no copy; empty where they have to be delivered. Hand them over with DeliverInPlace.
    ByteSpan RowsInPlace(int count, size_t stride);
    void DeliverInPlace(int count);

    int RowsLeft() const { return arriving_.Left(); }

    // The picture will be delivered once more, from its first row.
    void Restart();

    // The caller's LoadFlag bits.
    unsigned Flags() const { return flags_; }

    // ---- For the calls that load ----

    // Runs a reader to the end. ErrRead if it has left rows out.
    void Run(const Format& format, ByteReader& in);

protected:
    enum class Reduction { Convert, Dither };

    Loader(BitmapRecord& bitmap, RowTargets targets, unsigned flags)
        : bitmap_(bitmap), targets_(targets), flags_(flags) {}
    ~Loader() = default;

    // Makes the record describe the rows that the caller is to get. May narrow `rowBits` from 16 or 32 to 24.
    virtual Reduction SetUp(const Picture& picture, int& rowBits) = 0;

    // The fields that both kinds of load take from the file.
    void TakeOver(const Picture& picture);

    BitmapRecord& bitmap_;

private:
    void StartAdapter();
    void Process(ByteView row, int number);
    void Emit(ByteView row, int repeats);
    void Output(ByteSpan rows, int count);
    void Finish();

    RowTargets targets_;
    unsigned flags_;

    PixelFormat rowFormat_{};
    Reduction reduction_ = Reduction::Convert;
    int fileWidth_ = 0;
    int fileHeight_ = 0;
    int fileBits_ = 0;
    size_t rowSize_ = 0;
    int width_ = 0;  // of the result; a callback can change the record, but not these
    int height_ = 0;
    bool interlacedOutput_ = false;

    RowSequence arriving_;
    RowSequence leaving_;
    std::optional<ResizeState> resize_;
    std::optional<LineAdapter> adapter_;
    std::optional<BitmapRows> storage_;
    Bytes row_;
    Bytes whole_;  // an interlaced picture that has to be put in order first
    Bytes narrowed_;
    Bytes stretched_;
    Bytes line_;
    int lastResult_ = StatusOk;
};

// Delivers the remaining rows as they lie in the file, each padded to a multiple of `unit` bytes.
void ReadPaddedRows(ByteReader& in, Loader& out, size_t unit);

}  // namespace mivo
