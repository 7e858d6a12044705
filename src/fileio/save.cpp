/*
 * Takes a bitmap, or rows from a callback, through to a format's writer. SaveFile settles the
 * depth, makes a resized or converted copy where one is needed, and lets SaveJob run the writer,
 * which opens the file through the job and draws its lines from SaveRows. With a row source there
 * is no whole picture to convert, so SaveRows adapts depth and palette row by row. The exported
 * functions build a SaveRequest and turn exceptions into a status through Guard.
 */
#include "fileio/save.h"

#include <algorithm>

#include "core/lines.h"
#include "core/settings.h"

namespace mivo {
namespace {

// The fixed palette wins when both flags are set. A cut in depth, say from 8 bits to 4, also loses
// the palette, since the old entries no longer fit.
bool KeepsPalette(const SaveJob& job) {
    const unsigned wish = job.Request().flags & (SaveFlagFixedPalette | SaveFlagKeepPalette);
    return wish == SaveFlagKeepPalette && job.Bits() >= job.Bitmap().BitsPerPixel;
}

PixelFormat TargetFormat(const SaveJob& job, ChannelOrder order, Tones tones) {
    if (tones == Tones::Grey) return {BitsGrey, order, ToPalette(GreyRamp())};
    return {job.Bits(), order, KeepsPalette(job) ? ColorsOf(job.Bitmap()) : ToPalette(FixedPalette(job.Bits()))};
}

LineAdapter AdapterFor(const SaveJob& job, const PixelFormat& target) {
    const BitmapRecord& bitmap = job.Bitmap();
    const bool fewerBits = target.bits < bitmap.BitsPerPixel;
    // A bitmap with colours of its own that goes to the fixed palette is dithered even at the same
    // depth, as its colours need not occur there.
    const bool otherPalette = !KeepsPalette(job) && !(bitmap.Flags & BmpFlagFixedPalette);
    return IsPaletteDepth(target.bits) && (fewerBits || otherPalette)
               ? LineAdapter::Dithering(FormatOf(bitmap), target.bits, bitmap.Width, bitmap.DitherMethod)
               : LineAdapter::Converting(FormatOf(bitmap), target, bitmap.Width);
}

// Changes depth or palette once, with the whole picture in view, which does better than row by row.
bool ConvertIfNeeded(BitmapRecord& bitmap, const SaveRequest& request, BitmapRecord& copy) {
    const bool otherPalette = (request.flags & SaveFlagFixedPalette) && !(bitmap.Flags & BmpFlagFixedPalette);
    if (request.bits == bitmap.BitsPerPixel && !otherPalette) return false;
    const ColorResFlag palette = request.flags & SaveFlagKeepPalette ? ColorResOptimisedPalette : ColorResFixedPalette;
    ConvertToDepth(bitmap, copy, request.bits, request.bits > 8 ? ColorResOrderBgr : palette);
    return true;
}

// The bitmap itself, unless the format wants another size.
BitmapRecord& SizedFor(const Format& format, BitmapRecord& bitmap, BitmapRecord& copy) {
    if (format.onlyWidth == 0 || (bitmap.Width == format.onlyWidth && bitmap.Height == format.onlyHeight))
        return bitmap;
    // MV_SizeBitmap works in place, so the copy keeps the caller's bitmap at its own size.
    CopyBitmap(copy, bitmap);
    Check(MV_SizeBitmap(&copy, format.onlyWidth, format.onlyHeight));
    return copy;
}

// With a row source the record need only describe a picture.
BitmapRecord& Described(BitmapRecord* bitmap) {
    Require(IsDepth(Required(bitmap, ErrNoBitmap).BitsPerPixel), ErrBitsPerPixel);
    Require(bitmap->Width > 0 && bitmap->Height > 0, ErrBadImageSize);
    return *bitmap;
}

SaveRequest BitmapRequest(const BitmapRecord& bitmap, int format, int bits, int quality) {
    // The fixed palette is for a change to 4 bits or fewer. Saving 24 bits as 8 sets the keep
    // flag, which makes ConvertIfNeeded choose an optimised palette.
    const bool keep = bits == 0 || bits == bitmap.BitsPerPixel || bits > 4;
    const unsigned flags = keep ? SaveFlagKeepPalette : SaveFlagFixedPalette;
    return {.format = format, .bits = bits, .quality = quality, .flags = flags, .sizeFirst = true};
}

}  // namespace

SaveJob::SaveJob(Stream& file, BitmapRecord& bitmap, const SaveRequest& request)
    : file_(file), bitmap_(bitmap), request_(request), out_(file) {}

bool SaveJob::WantsAppend() const {
    return (request_.flags & SaveFlagAppend) || WantedPage() > 1;
}

void SaveJob::RequireDepth(std::initializer_list<int> depths) const {
    Require(std::ranges::count(depths, Bits()) > 0, ErrBitsPerPixel);
}

void SaveJob::RequireSizeUpTo(int width, int height) const {
    Require(Width() <= width && Height() <= height, ErrBadImageSize);
}

ByteWriter& SaveJob::Create(OpenMode mode) {
    Require(file_.Open(mode), ErrCreate);
    // Set after the open has succeeded, since it allows Run to flush after a failure. OpenExisting
    // leaves it alone, so a failed append is not flushed there.
    created_ = true;
    return out_;
}

ByteWriter* SaveJob::OpenExisting(OpenMode mode) {
    // An empty file is left open although the result is null. A writer can go on to Create,
    // because FileStream::Open releases the earlier handle first.
    return file_.Open(mode) && file_.Size() > 0 ? &out_ : nullptr;
}

void SaveJob::Run(void (*write)(SaveJob&)) {
    // A new file stays as far as it got. An existing one is not touched again after a failure.
    const ScopeExit keepWhatWasWritten([&] {
        // This may run while an exception is on its way out, so Guard keeps a second failure from
        // escaping.
        if (created_) Guard([&] { out_.Flush(); });
    });
    write(*this);
    out_.Flush();
    file_.Close();
}

SaveRows::SaveRows(const SaveJob& job, ChannelOrder order, Tones tones)
    : bitmap_(job.Bitmap()),
      rowSource_(job.Request().rowSource),
      userData_(job.Request().userData),
      bits_(job.Bits()),
      rowSize_(RowBytes(job.Width(), bits_)),
      target_(TargetFormat(job, order, tones)),
      adapter_(AdapterFor(job, target_)),
      line_(rowSize_) {
    RestorePaletteEntries(bitmap_);
    if (rowSource_) {
        // A record that only describes a picture may have a BytesPerLine that is too small for its
        // width, so the larger of the two sizes counts.
        supplied_.resize(std::max(bitmap_.BytesPerLine, GetBytesPerLine(bitmap_.Width, bitmap_.BitsPerPixel)));
    } else {
        storage_.emplace(bitmap_);
    }
}

// The darker entry is black. Two that are alike, as those of an all-black picture may be, go by their own shade.
bool SaveRows::ZeroIsBlack() const {
    constexpr int kMidGrey = 128;
    const int zero = GreyValue(ToRgb(target_.palette[0]));
    const int one = GreyValue(ToRgb(target_.palette[1]));
    // With both entries at 0 the test is 0 < 128, so zero is black; with both at 255 it is not.
    return zero < (zero == one ? kMidGrey : one);
}

ByteView SaveRows::Fetch(int row) {
    if (storage_) return storage_->Read(row);
    Check(rowSource_(&bitmap_, supplied_.data(), row, 1, userData_));
    return supplied_;
}

ByteView SaveRows::Line(int line) {
    // Without a conversion the view points straight at the fetched row, cut to drop its padding. A
    // writer that wants to change the bytes must take EditableLine.
    return adapter_.IsIdentity() ? Fetch(StorageRow(bitmap_, line)).first(rowSize_) : EditableLine(line);
}

ByteSpan SaveRows::EditableLine(int line) {
    // The buffer is reused, and BilevelLine inverts whole bytes, so spare bits could carry over
    // from the line before. Ten pixels at 1 bit leave six of them.
    line_.back() = 0;  // the bits after the last pixel
    adapter_.Adapt(Fetch(StorageRow(bitmap_, line)), line_);
    return line_;
}

ByteView SaveRows::BilevelLine(int line, SetBit meaning) {
    // Zero as black means that a set bit is white. The line passes unchanged when that agrees with
    // the format, and also when both are the other way round.
    if (ZeroIsBlack() == (meaning == SetBit::White)) return Line(line);
    InvertBytes(EditableLine(line));
    return line_;
}

void SaveRows::ForEach(RowOrder order, FunctionRef<void(ByteView)> write) {
    const int height = bitmap_.Height;
    for (int i = 0; i < height; ++i) write(Line(order == ViewTopDown ? i : height - 1 - i));
}

void SaveFile(Stream& file, BitmapRecord* bitmap, SaveRequest request) {
    const Format& format = WriterOf(request.format);
    BitmapRecord& source = request.rowSource ? Described(bitmap) : Allocated(bitmap);
    // Settled before any SaveJob is made, so that Bits() gives writers a real depth and never 0.
    if (request.bits == 0) request.bits = source.BitsPerPixel;
    if (request.rowSource) return SaveJob(file, source, request).Run(format.write);

    const ScopeExit release([&] { ReleaseStorage(source); });
    // These must outlive the SaveJob below, which holds a reference to whichever bitmap it is
    // given.
    OwnedBitmap sized, copy;
    BitmapRecord& input = request.sizeFirst ? SizedFor(format, source, sized) : source;
    // A format's own conversion goes first, and the general one is skipped when it returns true.
    const bool converted =
        (format.convert && format.convert(input, request.bits, copy)) || ConvertIfNeeded(input, request, copy);
    // After sizeFirst the size already fits and this call returns its argument. Otherwise the
    // stretch happens here, after the change of depth.
    SaveJob(file, SizedFor(format, converted ? copy : input, sized), request).Run(format.write);
}

int SaveFormatBitmap(const char* fileName, BitmapRecord* bitmap, const SaveRequest& request) {
    return Guard([&] {
        FileStream file(fileName);
        SaveFile(file, bitmap, request);
    });
}

bool ConvertToGrey(BitmapRecord& bitmap, int /*bits*/, BitmapRecord& copy) {
    CopyBitmap(copy, bitmap);
    Check(MV_GrayScaleBitmap(&copy));
    return true;
}

void ConvertToDepth(BitmapRecord& source, BitmapRecord& target, int bits, unsigned mode) {
    // The shift binds tighter than the bar, so the dither method is moved into place before it
    // joins the mode.
    const unsigned flags = mode | DitherFloydSteinberg << ColorResDitherShift;
    Check(MV_ColorResBitmap(&source, &target, bits, flags, nullptr, 0, nullptr, nullptr));
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_SaveFile(const char* fileName, BitmapRecord* bitmap, int format, int bits, int quality, unsigned flags,
                       SaveRowSourceCallback rowSource, void* userData) {
    return SaveFormatBitmap(fileName, bitmap, {format, bits, quality, flags, rowSource, userData});
}

int MV_API MV_SaveBitmap(const char* fileName, BitmapRecord* bitmap, int format, int bits, int quality) {
    // Tested here because BitmapRequest reads the bitmap before any Guard is in force.
    if (!bitmap) return ErrNoBitmap;
    return SaveFormatBitmap(fileName, bitmap, BitmapRequest(*bitmap, format, bits, quality));
}

int MV_API MV_SaveBitmapMemory(HGLOBAL* block, BitmapRecord* bitmap, int format, int bits, int quality,
                               unsigned* size) {
    return Guard([&] {
        Required(block) = nullptr;
        Required(size) = 0;
        GrowingStream file;
        SaveFile(file, bitmap, BitmapRequest(Allocated(bitmap), format, bits, quality));
        // Read before Detach, which sets the stream's size back to 0.
        const auto length = static_cast<unsigned>(file.Size());
        *block = file.Detach();
        *size = length;
    });
}

int MV_API MV_SaveFileOffset(HANDLE file, int offset, unsigned* written, BitmapRecord* bitmap, int format, int bits,
                             int quality, unsigned flags, SaveRowSourceCallback rowSource, void* userData) {
    FileStream outer(file);
    // The window starts with size 0, so OpenExisting finds nothing to append to, whatever the
    // outer file holds. Its inherited Open and Close leave the caller's handle alone.
    WindowStream window(outer, offset, 0);
    const int result = Guard([&] {
        Require(offset >= 0, ErrBadParameter);
        SaveFile(window, bitmap, {format, bits, quality, flags, rowSource, userData});
    });
    // Set after a failure too. It is the furthest end reached, so a header written twice counts
    // once.
    if (written) *written = static_cast<unsigned>(window.Size());
    return result;
}
