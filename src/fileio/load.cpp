#include "fileio/load.h"

#include <algorithm>

namespace mivo {
namespace {

bool IsOrder(int order) {
    return order == OrderRgb || order == OrderBgr;
}

PaletteView FileColors(const Picture& picture) {
    const int all = ColorsAtDepth(picture.bits);
    return PaletteView(picture.palette).first(picture.colors > 0 ? std::min(*picture.colors, all) : all);
}

// A file may hold a depth that no bitmap has, such as 12-bit grey; its rows come at the largest depth below it.
int DepthToHold(int fileBits) {
    constexpr int kDepths[] = {32, 24, 16, 8, 4, 1};
    const int* depth = std::ranges::find_if(kDepths, [&](int bits) { return bits <= fileBits; });
    return depth == std::end(kDepths) ? fileBits : *depth;
}

// MV_LoadFile: the record is made anew, at the file's size and the caller's depth.
class AnyFileLoader final : public Loader {
public:
    AnyFileLoader(BitmapRecord& bitmap, const LoadRequest& request, const FileInfoRecord& info)
        : Loader(bitmap, {(request.flags & LoadFlagStore) != 0, request.callback, request.userData}, request.flags),
          bits_(request.bits),
          order_(IsOrder(request.order) ? request.order : info.ColourOrder),
          probed_{info.XResolution, info.YResolution} {
        if (IsDepth(bits_) || IsDepth(info.BitsPerPixel)) {
            Initialise(info.Width, info.Height, info.BitsPerPixel);
        } else {
            bitmap = {};
        }
    }

private:
    void Initialise(int width, int height, int fileBits) {
        InitBitmap(bitmap_, width, height, IsDepth(bits_) ? bits_ : fileBits);
        if (IsDirectDepth(bitmap_.BitsPerPixel) && IsOrder(order_)) bitmap_.ColourOrder = order_;
    }

    // Storage waits until the reader has accepted the header, so that a broken file costs no large allocation.
    Reduction SetUp(const Picture& picture, int& /*rowBits*/) override {
        Initialise(picture.width, picture.height, picture.bits);
        if (Flags() & LoadFlagAllocate) AllocateStorage(bitmap_);
        TakeOver(picture);
        // What the header does not say, the description may; and a resolution that nothing gives stays unknown (0).
        if (!picture.resolution) {
            bitmap_.XResolution = probed_.x;
            bitmap_.YResolution = probed_.y;
        }

        const int bits = bitmap_.BitsPerPixel;
        const bool dither = IsPaletteDepth(bits) && (bits < picture.bits || (Flags() & LoadFlagFixedPalette));
        if ((Flags() & LoadFlagGifWhole) || (dither && bits <= picture.bits)) {
            SetFlag(bitmap_, BmpFlagInterlaced, false);
        }
        if (dither) {
            UseFixedPalette(bitmap_);
        } else if (IsPaletteDepth(bits)) {
            UsePalette(bitmap_, CreatePaletteFromRgbQuads(PaletteView(picture.palette).first(bitmap_.ColourCount)));
            SetFlag(bitmap_, BmpFlagGreyPalette, picture.bits == 8 && IsGreyColorTable(FileColors(picture)));
            SetFlag(bitmap_, BmpFlagFilePalette, picture.ownPalette);
        }
        return dither ? Reduction::Dither : Reduction::Convert;
    }

    int bits_;
    int order_;
    Resolution probed_;
};

// A format's own loaders: the record as it comes in tells what is wanted.
class OneFormatLoader final : public Loader {
public:
    OneFormatLoader(BitmapRecord& bitmap, RowTargets targets, int bits)
        : Loader(bitmap, targets, 0), bits_(bits), entry_(bitmap) {
        // A record that was never initialised or zeroed asks for nothing, and owns nothing.
        if (entry_.BitsPerPixel != 0 && !IsDepth(entry_.BitsPerPixel)) entry_ = {.ColourOrder = OrderUnspecified};
        if (!IsAllocated(entry_)) bitmap.Flags &= ~kStorageFlags;
    }

private:
    // `entry_` is the record as it came in, which has storage if IsAllocated says so, whatever its SourceFormat;
    // `bits_` the depth asked for; `rowBits` the depth of the rows as they are handed to the line adapter. The
    // decisions:
    //  1. A format that offers 24 bits from 16 or 32 hands such rows over as 24 when 24 is asked for.
    //  2. A format that obliges dithers when a palette depth is asked for and the rows have more bits, or have a
    //     palette while the record came with the fixed palette.
    //  3. The depth of the result: the one asked for when dithering, else that of the rows. A record with storage
    //     has its own depth instead, or when dithering the shallower of its own and the one asked for.
    //  4. A palette result shallower than the rows is always dithered, even where step 2 said not to (a record with
    //     storage, or a format that does not oblige): the file's palette does not fit that depth, so the rows go to
    //     the fixed palette.
    //  5. The size of the result: the record's Width and Height when both are above 0 and the record has storage or
    //     the format obliges; else the file's. Loader::Begin resizes whenever that differs from the file's.
    //  6. The colour order: the record's if the format obliges and it is one, else the file's; dithered rows are
    //     indices, in OrderRgb.
    Reduction SetUp(const Picture& picture, int& rowBits) override {
        const bool allocated = IsAllocated(entry_);
        const bool obliging = picture.offers != Offers::OnlyWhatMustFit;
        if (picture.offers == Offers::TrueColorAlso && IsDirectDepth(rowBits) && bits_ == 24) rowBits = 24;

        const bool wasFixed = (entry_.Flags & BmpFlagFixedPalette) && IsPaletteDepth(rowBits);
        bool dither = obliging && IsPaletteDepth(bits_) && (bits_ < rowBits || wasFixed);
        int bits = dither ? bits_ : rowBits;
        if (allocated) bits = dither ? std::min(bits, entry_.BitsPerPixel) : entry_.BitsPerPixel;
        dither = dither || (IsPaletteDepth(bits) && bits < rowBits);

        if (!allocated) InitBitmap(bitmap_, picture.width, picture.height, bits);
        bitmap_.BitsPerPixel = bits;
        const bool scaled = (allocated || obliging) && entry_.Width > 0 && entry_.Height > 0;
        SetSize(bitmap_, scaled ? entry_.Width : picture.width, scaled ? entry_.Height : picture.height);
        bitmap_.ColourOrder = obliging && IsOrder(entry_.ColourOrder) ? entry_.ColourOrder : picture.order;
        if (dither) bitmap_.ColourOrder = OrderRgb;
        TakeOverDetails(picture);
        TakeOverPalette(picture, dither);
        return dither ? Reduction::Dither : Reduction::Convert;
    }

    void TakeOverDetails(const Picture& picture) {
        TakeOver(picture);
        bitmap_.DisplayX = picture.origin.x;
        bitmap_.DisplayY = picture.origin.y;
        bitmap_.GrayResponseUnit = picture.grayResponseUnit;
        bitmap_.InfoHeader = {sizeof(BITMAPINFOHEADER), bitmap_.Width, bitmap_.Height, 1, static_cast<WORD>(bits_)};
        bitmap_.InfoHeader.biSizeImage = bitmap_.ImageSize;
    }

    void TakeOverPalette(const Picture& picture, bool dither) {
        const int bits = bitmap_.BitsPerPixel;
        const PaletteView colors = IsPaletteDepth(bits) ? FileColors(picture) : PaletteView();
        bitmap_.ColourCount = bits == picture.bits && !dither ? static_cast<int>(colors.size()) : ColorsAtDepth(bits);
        if (!colors.empty()) {
            const size_t count = dither ? colors.size() : bitmap_.ColourCount;
            UsePalette(bitmap_, CreatePaletteFromRgbQuads(PaletteView(picture.palette).first(count)));
            SetFlag(bitmap_, BmpFlagFilePalette, picture.colors != 0);
        }
        if (dither) UseFixedPalette(bitmap_);
        const bool grey = !colors.empty() && IsGreyColorTable(colors) && (!dither || bits == 1);
        SetFlag(bitmap_, BmpFlagGreyPalette, grey);
    }

    int bits_;
    BitmapRecord entry_;
};

void LoadOffset(HANDLE file, int offset, int size, BitmapRecord& bitmap, const LoadRequest& request) {
    Require(offset >= 0 && size >= 0, ErrBadParameter);
    FileStream outer(file);
    WindowStream window(outer, offset, std::clamp<int64_t>(outer.Size() - offset, 0, size));
    LoadFile(window, bitmap, request);
}

}  // namespace

void LoadFile(Stream& file, BitmapRecord& bitmap, const LoadRequest& request) {
    Require(!(request.flags & LoadFlagStore) || (request.flags & LoadFlagAllocate), ErrNoBitmap);
    ByteReader in(file);
    FileInfoRecord info;
    ReadFileInfo(in, info);

    AnyFileLoader loader(bitmap, request, info);
    ScopeExit undo([&] {
        if (request.flags & LoadFlagAllocate) FreeBitmap(bitmap);
    });
    loader.Run(ReaderOf(info.Format), in);
    undo.Dismiss();
}

int LoadFormatRows(const Format& format, const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits,
                   void* userData) {
    return Guard([&] {
        Require(IsDepth(bits), ErrBitsPerPixel);
        OneFormatLoader loader(Required(bitmap, ErrNoBitmap), {false, callback, userData}, bits);
        InputFile file(fileName);
        Require(callback != nullptr, ErrBadParameter);
        ByteReader in(file);
        loader.Run(format, in);
    });
}

int LoadFormatBitmap(const Format& format, const char* fileName, BitmapRecord* bitmap, int order) {
    return Guard([&] {
        BitmapRecord& record = Required(bitmap, ErrNoBitmap);
        InputFile file(fileName);
        ByteReader in(file);
        FileInfoRecord info;
        ReadFileInfo(in, info);

        InitBitmap(record, info.Width, info.Height, DepthToHold(info.BitsPerPixel));
        AllocateStorage(record);
        ScopeExit undo([&] { FreeBitmap(record); });
        record.ColourOrder = order;
        OneFormatLoader(record, {.store = true}, record.BitsPerPixel).Run(format, in);
        undo.Dismiss();
    });
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_LoadFile(const char* fileName, BitmapRecord* bitmap, int bits, int colourOrder, unsigned flags,
                       RowCallback callback, void* userData) {
    return Guard([&] {
        BitmapRecord& record = Required(bitmap, ErrNoBitmap);
        InputFile file(fileName);
        LoadFile(file, record, {bits, colourOrder, flags, callback, userData});
    });
}

int MV_API MV_LoadBitmap(const char* fileName, BitmapRecord* bitmap, int bits, int colourOrder) {
    return MV_LoadFile(fileName, bitmap, bits, colourOrder, LoadFlagAllocate | LoadFlagStore, nullptr, nullptr);
}

int MV_API MV_LoadMemory(const void* buffer, BitmapRecord* bitmap, int bits, int colourOrder, unsigned flags,
                         RowCallback callback, void* userData, unsigned size) {
    return Guard([&] {
        MemoryStream file(MemoryFile(buffer, size));
        LoadFile(file, Required(bitmap, ErrNoBitmap), {bits, colourOrder, flags, callback, userData});
    });
}

int MV_API MV_LoadBitmapMemory(const void* buffer, BitmapRecord* bitmap, int bits, int colourOrder, unsigned size) {
    return MV_LoadMemory(buffer, bitmap, bits, colourOrder, LoadFlagAllocate | LoadFlagStore, nullptr, nullptr, size);
}

int MV_API MV_LoadFileOffset(HANDLE file, int offset, int size, BitmapRecord* bitmap, int bits, int colourOrder,
                             unsigned flags, RowCallback callback, void* userData) {
    return Guard([&] {
        LoadOffset(file, offset, size, Required(bitmap, ErrNoBitmap), {bits, colourOrder, flags, callback, userData});
    });
}
