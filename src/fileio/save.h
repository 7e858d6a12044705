// The frame around every writer. A writer checks what its format can hold, opens the file last, and then writes its
// layout; the rows reach it in the depth, palette and colour order that it is to write.
#pragma once

#include <optional>

#include "core/rows.h"
#include "fileio/byte_writer.h"
#include "fileio/format.h"
#include "fileio/line_adapter.h"

namespace mivo {

struct SaveRequest {
    int format = 0;
    int bits = 0;  // 0 for the bitmap's own
    int quality = 0;
    unsigned flags = SaveFlagKeepPalette;
    SaveRowSourceCallback rowSource = nullptr;
    void* userData = nullptr;
    BitmapRecord* stamp = nullptr;
    bool sizeFirst = false;  // for a format of one size: stretch before dithering, which gives the finer picture
};

// One call of a writer.
class SaveJob : Pinned {
public:
    SaveJob(Stream& file, BitmapRecord& bitmap, const SaveRequest& request);

    const SaveRequest& Request() const { return request_; }
    BitmapRecord& Bitmap() const { return bitmap_; }
    int Width() const { return bitmap_.Width; }
    int Height() const { return bitmap_.Height; }
    int Bits() const { return request_.bits; }

    // By flag, or by the page number of the options.
    bool WantsAppend() const;

    // These throw ErrBitsPerPixel and ErrBadImageSize.
    void RequireDepth(std::initializer_list<int> depths) const;
    void RequireSizeUpTo(int width, int height) const;

    Stream& File() const { return file_; }

    // Creates or empties the file, or throws ErrCreate.
    ByteWriter& Create(OpenMode mode = OpenMode::Create);

    // Opens the file to add to it; null if it does not exist or is empty. The writer stands at position 0.
    ByteWriter* OpenExisting(OpenMode mode = OpenMode::Append);

    // Calls a writer, then flushes and closes.
    void Run(void (*write)(SaveJob&));

private:
    Stream& file_;
    BitmapRecord& bitmap_;
    SaveRequest request_;
    ByteWriter out_;
    bool created_ = false;
};

enum class Tones { AsSaved, Grey };
enum class SetBit { White, Black };

// The picture's rows in the form in which they are to be written.
class SaveRows {
public:
    // `order` is the colour order that the format wants above 8 bits.
    explicit SaveRows(const SaveJob& job, ChannelOrder order = OrderRgb, Tones tones = Tones::AsSaved);

    // 2, 16 or 256 entries; none above 8 bits.
    PaletteView Colors() const { return PaletteView(target_.palette).first(ColorsAtDepth(bits_)); }

    // Of a 1-bit picture: whether its rows must be inverted for a format in which a set bit is black.
    bool ZeroIsBlack() const;

    // The bytes of a row, without padding.
    size_t RowSize() const { return rowSize_; }

    // An image line (0 is the top) of RowSize bytes, good until the next call. Dithering carries its errors from one
    // call to the next, so a writer that needs two passes makes a SaveRows for each.
    ByteView Line(int line);

    // The same in a buffer that the writer may change.
    ByteSpan EditableLine(int line);

    // A line of a 1-bit picture for a format without a palette: inverted if a set bit has the other meaning there.
    ByteView BilevelLine(int line, SetBit meaning);

    // Calls write(ByteView) with every line, the top one first for ViewTopDown.
    void ForEach(RowOrder order, FunctionRef<void(ByteView)> write);

private:
    ByteView Fetch(int row);

    BitmapRecord& bitmap_;
    SaveRowSourceCallback rowSource_;
    void* userData_;
    int bits_;
    size_t rowSize_;
    PixelFormat target_;
    LineAdapter adapter_;
    std::optional<BitmapRows> storage_;
    Bytes supplied_;
    Bytes line_;
};

// MV_SaveFile on a stream that is not yet open.
void SaveFile(Stream& file, BitmapRecord* bitmap, SaveRequest request);

// The body of MV_Save...Bitmap: returns a status, and does not throw.
int SaveFormatBitmap(const char* fileName, BitmapRecord* bitmap, const SaveRequest& request);

// The flags of most MV_Save...Bitmap calls: black and white for 1 bit, and otherwise the bitmap's own colours. Depth 0,
// the bitmap's own, keeps them too: a picture saved as it is must not lose its palette.
constexpr unsigned FlagsForDepth(int bits) {
    return bits == 1 ? SaveFlagFixedPalette : SaveFlagKeepPalette;
}

// A Format::convert for the formats that are written in grey.
bool ConvertToGrey(BitmapRecord& bitmap, int bits, BitmapRecord& copy);

// A change of depth as saving makes it: errors are diffused towards any palette. `mode` is that of MV_ColorResBitmap,
// and the target may be the source.
void ConvertToDepth(BitmapRecord& source, BitmapRecord& target, int bits, unsigned mode);

}  // namespace mivo
