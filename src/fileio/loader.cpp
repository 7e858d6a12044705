/*
 * Carries rows from a format's reader to the caller's storage and callback. Run calls the reader,
 * which must call Begin before it delivers rows; Begin has SetUp settle the result and then
 * prepares the buffers and stages needed. A row passes through Process (narrowing, stretching),
 * Emit (conversion or dithering) and Output, unless it can skip them. Two sequences keep count:
 * arriving_ numbers the file's rows and leaving_ those of the result. Interlaced rows that must be
 * put in order wait in whole_ until Finish.
 */
#include "fileio/loader.h"

namespace mivo {
namespace {

// The one result besides StatusOk with which a callback lets the passes of an interlaced picture go on.
constexpr int kGoOnInterlaced = 2;

}  // namespace

int RowSequence::Next() {
    static constexpr int kFirst[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    ++taken_;
    if (pass_ == kPlain) return next_++;
    while (next_ >= height_ && pass_ < 3) next_ = kFirst[++pass_];
    return std::exchange(next_, next_ + kStep[pass_]);
}

void Loader::Begin(const Picture& picture) {
    Require(IsDepth(picture.bits), ErrBadFormat);
    Require(picture.width > 0 && picture.height >= 0, ErrBadImageSize);
    fileWidth_ = picture.width;
    fileHeight_ = picture.height;
    fileBits_ = picture.bits;
    rowSize_ = RowBytes(picture.width, picture.bits);
    arriving_ = {picture.height, picture.interlaced};

    rowFormat_ = {picture.bits, picture.order == OrderRgb ? OrderRgb : OrderBgr, picture.palette};
    // SetUp may change both the record and the row depth, so everything sized below has to follow
    // it. rowSize_ keeps the file's own depth.
    reduction_ = SetUp(picture, rowFormat_.bits);
    width_ = bitmap_.Width;
    height_ = bitmap_.Height;
    line_.resize(GetBytesPerLine(width_, bitmap_.BitsPerPixel));
    // Sized for 32 bits because the file's row is copied in whole before it is narrowed in place.
    if (rowFormat_.bits != fileBits_) narrowed_.resize(RowBytes(fileWidth_, 32));
    if (width_ != fileWidth_ || height_ != fileHeight_) {
        resize_.emplace(fileWidth_, fileHeight_, width_, height_);
        stretched_.resize(RowBytes(width_, rowFormat_.bits));
    }

    // Scaling needs the rows in order, and SetUp says by the flag whether anything else does.
    if (picture.interlaced && resize_) SetFlag(bitmap_, BmpFlagInterlaced, false);
    interlacedOutput_ = bitmap_.Flags & BmpFlagInterlaced;
    if (picture.interlaced && !interlacedOutput_) whole_.resize(CheckedSize(int64_t{fileHeight_} * rowSize_));
    if (targets_.store) storage_.emplace(bitmap_);
    StartAdapter();
}

// Also starts leaving_ again, so a restarted picture is written from the first row, with a fresh
// adapter that carries nothing over from the previous pass.
void Loader::StartAdapter() {
    const int bits = bitmap_.BitsPerPixel;
    const PixelFormat result = {bits, OrderOf(bitmap_), rowFormat_.palette};
    adapter_ = reduction_ == Reduction::Dither ? LineAdapter::Dithering(rowFormat_, bits, width_, bitmap_.DitherMethod)
                                               : LineAdapter::Converting(rowFormat_, result, width_);
    leaving_ = {height_, interlacedOutput_};
}

void Loader::TakeOver(const Picture& picture) {
    bitmap_.SourceFormat = picture.format;
    bitmap_.ViewPerspective = picture.view;
    SetFlag(bitmap_, BmpFlagInterlaced, picture.interlaced);
    SetFlag(bitmap_, BmpFlagJpegOption, picture.passes);
    if (picture.resolution) {
        bitmap_.XResolution = picture.resolution->x;
        bitmap_.YResolution = picture.resolution->y;
    }
}

ByteSpan Loader::Row() {
    row_.resize(rowSize_);
    return row_;
}

void Loader::Deliver(ByteView row) {
    Require(row.size() >= rowSize_, ErrRead);
    if (RowsLeft() == 0) return;
    const int number = arriving_.Next();
    // With whole_ in use the row is only put in its place; Finish processes it later.
    if (whole_.empty()) return Process(row.first(rowSize_), number);
    CopyBytes(ByteSpan(whole_).subspan(number * rowSize_), row.first(rowSize_));
}

void Loader::DeliverBand(ByteSpan rows, int count) {
    const size_t stride = RoundUp(rowSize_, 4);
    count = std::min(count, RowsLeft());
    Require(rows.size() / stride >= static_cast<size_t>(count), ErrRead);
    // A band goes out in one piece only when its bytes already are the result, padding included.
    // Otherwise each row takes the usual path.
    if (count == 0 || resize_ || !narrowed_.empty() || !adapter_->IsIdentity() || stride != line_.size()) {
        for (int i = 0; i < count; ++i) Deliver(rows.subspan(i * stride, stride));
        return;
    }
    for (int i = 0; i < count; ++i) arriving_.Next();
    Output(rows, count);
}

ByteSpan Loader::RowsInPlace(int count, size_t stride) {
    // Rows may be written straight into storage only if nothing has to change, reorder or see them
    // on the way.
    const bool asStored = storage_ && !targets_.callback && !interlacedOutput_ && whole_.empty() && !resize_ &&
                          narrowed_.empty() && adapter_->IsIdentity() && stride == line_.size();
    return asStored ? storage_->InPlace(height_ - leaving_.Left(), std::min(count, RowsLeft())) : ByteSpan();
}

// The padding of each row is zero, as in a delivered row.
void Loader::DeliverInPlace(int count) {
    // Found before the loop, as leaving_.Next() moves the position on. `count` must not exceed
    // what RowsInPlace granted.
    const ByteSpan rows = storage_->InPlace(height_ - leaving_.Left(), count);
    for (int i = 0; i < count; ++i) {
        arriving_.Next();
        leaving_.Next();
        uint8_t* const row = rows.data() + i * line_.size();
        std::fill(row + rowSize_, row + line_.size(), 0);
    }
}

void Loader::Restart() {
    arriving_ = {fileHeight_, false};
    StartAdapter();
}

void Loader::Process(ByteView row, int number) {
    const int repeats = resize_ ? resize_->Repeats(number) : 1;
    // When shrinking, a row that the result does not use is dropped before any work is spent on
    // it.
    if (repeats == 0) return;
    if (!narrowed_.empty()) {
        CopyBytes(narrowed_, row);
        ConvertPixelBytes(narrowed_, fileWidth_, fileBits_ / 8);
        row = ByteView(narrowed_).first(RowBytes(fileWidth_, rowFormat_.bits));
    }
    if (resize_) {
        resize_->Stretch(row, stretched_, rowFormat_.bits);
        row = stretched_;
    }
    Emit(row, repeats);
}

void Loader::Emit(ByteView row, int repeats) {
    // A single row with no callback is adapted directly into storage, without passing through
    // line_.
    if (storage_ && !targets_.callback && repeats == 1) {
        storage_->Edit(leaving_.Next(), [&](ByteSpan stored) { adapter_->Adapt(row, stored); });
        return;
    }
    // Adapted once however often it is repeated, so a dithered row advances the ditherer by one
    // line only.
    adapter_->Adapt(row, line_);
    for (int i = 0; i < repeats; ++i) Output(line_, 1);
}

void Loader::Output(ByteSpan rows, int count) {
    for (int i = 0; storage_ && i < count; ++i) {
        storage_->Write(leaving_.Next(), rows.subspan(i * line_.size(), line_.size()));
    }
    if (!targets_.callback) return;
    lastResult_ = targets_.callback(&bitmap_, rows.data(), count, targets_.userData);
    // The go-on result is let through only for interlaced output. It stays in lastResult_, which
    // Finish checks once more after the last row.
    if (!interlacedOutput_ || lastResult_ != kGoOnInterlaced) Check(lastResult_);
}

void Loader::Finish() {
    // A reader that never called Begin also has no rows left, so the adapter is what shows that a
    // picture was begun.
    Require(adapter_ && RowsLeft() == 0, ErrRead);
    for (int number = 0; !whole_.empty() && number < fileHeight_; ++number) {
        Process(ByteView(whole_).subspan(number * rowSize_, rowSize_), number);
    }
    Check(lastResult_);
}

void Loader::Run(const Format& format, ByteReader& in) {
    // Declared first so that storage is released after Finish, and also when the reader throws.
    const ScopeExit release([&] { storage_.reset(); });
    in.Rewind();
    format.read(in, *this);
    Finish();
}

// Needs Begin to have run, as the stride comes from RowSize. With 10 rows of 15 bytes padded to 16
// and 159 bytes remaining, 159 / 16 = 9 rows can be read in place; the last, short of its padding,
// is left to the loop.
void ReadPaddedRows(ByteReader& in, Loader& out, size_t unit) {
    const size_t stride = RoundUp(out.RowSize(), unit);
    // The rows that the data hold whole go straight where the caller is to get them, if they need no change there.
    const int whole =
        static_cast<int>(std::min<int64_t>(in.Remaining() / static_cast<int64_t>(stride), out.RowsLeft()));
    if (const ByteSpan place = out.RowsInPlace(whole, stride); !place.empty()) {
        in.Read(place);
        out.DeliverInPlace(whole);
    }
    const auto padding = static_cast<int64_t>(stride - out.RowSize());
    while (out.RowsLeft() > 0) {
        out.Deliver(in.Take(out.RowSize()));
        in.Skip(padding);
    }
}

}  // namespace mivo
