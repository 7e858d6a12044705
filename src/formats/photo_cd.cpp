// Photo CD images, which the access library opens by name and decodes.
#include "formats/photo_cd.h"

#include "fileio/color_table.h"
#include "fileio/load.h"
#include "formats/formats.h"

namespace mivo {
namespace {

// Level 0 is 96 by 64 and each level doubles both sides, so level 5, the highest, is 3072 by 2048.
constexpr int kLevels = 6;
constexpr int kSmallestWidth = 96;
constexpr int kSmallestHeight = 64;
// In bytes. It has to hold at least one row, because ReadBands divides it by the row size and
// would make no progress with bands of 0 rows.
constexpr int kBandSize = 65536;

// The access library's own codes.
constexpr int kFormatGrey = 10;
constexpr int kFormatPalette = 13;
constexpr int kRotationLeft = 4;
constexpr int kRotationRight = 7;
// Set in both 4 and 7, so a picture whose sides are swapped is read by ReadWhole and not in bands.
constexpr int kRotationNeedsWholeImage = 4;  // a bit

// Handed to the library by address, so the order and the 16-bit size of the fields are part of its
// interface. The bottom and right edges are exclusive: rows 0 to 6 are top 0, bottom 7.
struct Area {
    uint16_t top;
    uint16_t left;
    uint16_t bottom;
    uint16_t right;
};

Area RowsOf(const Picture& picture, int first, int count) {
    return {static_cast<uint16_t>(first), 0, static_cast<uint16_t>(first + count),
            static_cast<uint16_t>(picture.width)};
}

// One function of the access library.
template <class... Arguments>
class Entry {
public:
    bool Find(HMODULE module, const char* name) {
        // Going through void (*)() keeps compilers from warning about a cast between unrelated
        // function types.
        function_ = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
        return function_ != nullptr;
    }

    // Whether it succeeded.
    bool operator()(Arguments... arguments) const { return function_(arguments...) == 0; }

private:
    using Function = int16_t(WINAPI*)(Arguments...);
    Function function_ = nullptr;
};

// After PcdLoadLibrary either the module and all its entries are set or none of them is. A test of
// the module is therefore enough before any entry is called.
struct Library {
    HMODULE module = nullptr;
    Entry<const char*, HANDLE*> open;
    Entry<HANDLE> close;
    Entry<HANDLE, int*> getFormat, getResolution, getRotation;
    Entry<HANDLE, int> setResolution, setTransform;
    Entry<HANDLE, Area*, HGLOBAL*> loadImage;
    Entry<HANDLE, Area*, uint8_t*, int> getBlock;
    Entry<HGLOBAL> freeBitmap;

    bool FindEntries() {
        return open.Find(module, "PCDopen") && close.Find(module, "PCDclose") &&
               getFormat.Find(module, "PCDgetFormat") && getResolution.Find(module, "PCDgetResolution") &&
               getRotation.Find(module, "PCDgetRotation") && setResolution.Find(module, "PCDsetResolution") &&
               setTransform.Find(module, "PCDsetTransform") && loadImage.Find(module, "PCDloadImage") &&
               getBlock.Find(module, "PCDgetBlock") && freeBitmap.Find(module, "PCDfreeBitmap");
    }
};

constinit Library pcd;
// Empty until MV_SetPCDResolution succeeds, and then used for every image described afterwards.
constinit std::optional<int> wantedLevel;

class Image : Pinned {
public:
    // If opening fails the constructor throws, so the destructor does not run and no handle is
    // closed that was never opened.
    Image(const char* fileName, int failure) { Require(fileName && pcd.open(fileName, &handle_), failure); }
    ~Image() { pcd.close(handle_); }

    operator HANDLE() const { return handle_; }

    int Get(const Entry<HANDLE, int*>& property) const {
        int value = 0;
        Require(property(handle_, &value), ErrRead);
        return value;
    }

private:
    HANDLE handle_ = nullptr;
};

// Some of an image's rows as a packed DIB.
class Dib : Pinned {
public:
    Dib(const Image& image, Area area) {
        HGLOBAL block = nullptr;
        Require(pcd.loadImage(image, &area, &block), ErrNoMemory);
        // The block gets its owner before it is locked, so it is freed even if the lock fails and
        // the constructor throws.
        block_.reset(block);
        bytes_ = {&Required(static_cast<const uint8_t*>(GlobalLock(block)), ErrNoMemory), GlobalSize(block)};
    }
    // The destructor's body runs before the members go, so the block is unlocked first and then
    // freed by block_.
    ~Dib() { GlobalUnlock(block_.get()); }

    // Calls read(ByteReader&, colours) with the reader at the colour table.
    template <class Read>
    auto Parse(Read read) const {
        MemoryStream stream(bytes_);
        ByteReader in(stream);
        const auto header = LoadUnaligned<BITMAPINFOHEADER>(in.Take(sizeof(BITMAPINFOHEADER)).data());
        // The count is biClrUsed as it stands. A zero is passed on as no colours and not widened
        // to the full table of the depth.
        return read(in, CheckedSize(header.biClrUsed, ErrRead));
    }

private:
    static void Free(HGLOBAL block) { pcd.freeBitmap(block); }

    UniqueHandle<HGLOBAL, Free> block_;
    ByteView bytes_;
};

// Returns the level. The library keeps its own when the image lacks the one that is wanted.
int DescribeImage(const char* fileName, FileInfoRecord& info) {
    const Image image(fileName, ErrRead);
    if (wantedLevel) pcd.setResolution(image, *wantedLevel);
    const int format = image.Get(pcd.getFormat);
    const int level = image.Get(pcd.getResolution);
    const int rotation = image.Get(pcd.getRotation);
    // Also keeps the shifts below in range.
    Require(level >= 0 && level < kLevels, ErrRead);
    const int bits = format == kFormatGrey || format == kFormatPalette ? 8 : 24;
    Describe(info, FmtPhotoCd, kSmallestWidth << level, kSmallestHeight << level, bits);
    // At level 3, 768 by 512 becomes 512 by 768.
    if (rotation == kRotationLeft || rotation == kRotationRight) std::swap(info.Width, info.Height);
    return level;
}

bool Probe(ByteReader& in, FileInfoRecord& info) {
    // Without the library a file is merely not recognised, which leaves it to other formats.
    if (!pcd.module) return false;
    DescribeImage(in.Input().Path(), info);
    return true;
}

// The library tells its palette only as part of a DIB.
Palette ReadPalette(const Image& image, const Picture& picture) {
    // One row is enough, since the colour table stands before the pixels.
    return Dib(image, RowsOf(picture, 0, 1)).Parse([](ByteReader& in, int colors) {
        Require(colors > 0, ErrBadFormat);
        return ReadColorTable(in, colors, EntryLayout::Bgr0);
    });
}

void ReadWhole(const Image& image, const Picture& picture, Loader& out) {
    Dib(image, RowsOf(picture, 0, picture.height)).Parse([&](ByteReader& in, int64_t colors) {
        // Past the colour table the rows follow in the bottom-up order of a DIB, which is the view
        // Read has chosen for this case. The count is 64 bits wide here so that the product cannot
        // overflow.
        in.Skip(colors * EntrySize(EntryLayout::Bgr0));
        while (out.RowsLeft() > 0) out.Deliver(in.Take(out.RowSize()));
    });
}

// The bands come from the top down, and the rows in each from the bottom up.
void ReadBands(const Image& image, const Picture& picture, Loader& out) {
    const int rowSize = static_cast<int>(out.RowSize());
    Bytes band(kBandSize);
    while (out.RowsLeft() > 0) {
        // At 3072 pixels of 24 bits a row has 9216 bytes and a band 7 rows; 2048 rows make 292
        // full bands and a last one of 4.
        const int rows = std::min(kBandSize / rowSize, out.RowsLeft());
        // The height less the rows still due is the number already delivered, and so the first row
        // of this band.
        Area area = RowsOf(picture, picture.height - out.RowsLeft(), rows);
        Require(pcd.getBlock(image, &area, band.data(), rowSize), StatusFailed);
        for (size_t row = rows; row-- > 0;) out.Deliver(ByteView(band).subspan(row * rowSize));
    }
}

void Read(ByteReader& in, Loader& out) {
    Require(pcd.module != nullptr, StatusFailed);
    FileInfoRecord info{};
    // Whatever goes wrong in describing the image becomes -1 here and is reported as ErrBadFormat.
    // The image opened for it is closed again on return.
    const int level = GuardOr(-1, [&] { return DescribeImage(in.Input().Path(), info); });
    Require(level >= 0, ErrBadFormat);

    const Image image(in.Input().Path(), ErrOpen);
    // Unlike in DescribeImage this must succeed, because the width and height in info were worked
    // out from this level.
    Require(pcd.setResolution(image, level), ErrRead);
    const int format = image.Get(pcd.getFormat);
    const int rotation = image.Get(pcd.getRotation);
    Require(pcd.setTransform(image, rotation), ErrRead);

    const bool whole = rotation & kRotationNeedsWholeImage;
    Picture picture = {FmtPhotoCd, info.Width, info.Height, info.BitsPerPixel, whole ? ViewBottomUp : ViewTopDown};
    picture.order = picture.bits > 8 ? OrderBgr : OrderRgb;
    // ReadPalette takes the width from the picture, so the other fields have to be filled in
    // first.
    picture.palette = format == kFormatPalette ? ReadPalette(image, picture) : ToPalette(GreyRamp());
    out.Begin(picture);
    whole ? ReadWhole(image, picture, out) : ReadBands(image, picture, out);
}

}  // namespace

void PcdLoadLibrary() {
    // A failure to load is not an error at start-up; it only leaves the module null.
    pcd.module = GuardOr<HMODULE>(nullptr, [] { return LoadInstalledLibrary("pcdlib32.dll"); });
    // A library that lacks even one entry is treated as not installed.
    if (pcd.module && !pcd.FindEntries()) PcdFreeLibrary();
}

void PcdFreeLibrary() {
    if (pcd.module) FreeLibrary(pcd.module);
    // The entries are cleared with the module, as they would point into unloaded code. A second
    // call finds no module and frees nothing.
    pcd = {};
}

const Format kPhotoCd = {.probe = Probe, .reads = {FmtPhotoCd}, .read = Read};

}  // namespace mivo

using namespace mivo;

int MV_API MV_SetPCDResolution(int level) {
    if (level < 0 || level >= kLevels) return ErrBadParameter;
    wantedLevel = level;
    return StatusOk;
}

int MV_API MV_GetPCDResolution(const char* fileName, int* available) {
    return Guard([&] {
        Require(pcd.module != nullptr, StatusFailed);
        // The caller's array must have room for six numbers, one for each level.
        const std::span<int> levels(&Required(available), kLevels);
        const Image image(&Required(fileName, ErrNoFileName), ErrRead);
        // The format itself is not used, but an image that cannot tell it fails here before any
        // level is tried.
        image.Get(pcd.getFormat);
        // Each number becomes 1 if the library accepts the level and 0 if not. An image that goes
        // up to level 3 gives 1, 1, 1, 1, 0, 0.
        for (int level = 0; level < kLevels; ++level) levels[level] = pcd.setResolution(image, level);
        Require(std::ranges::count(levels, 1) > 0, ErrRead);
    });
}

int MV_API MV_LoadPCDFile(const char* fileName, BitmapRecord* bitmap, RowCallback callback, int bits, void* userData) {
    // An invalid depth is passed on even without the library, so that LoadFormatRows deals with it
    // first.
    if (IsDepth(bits) && !pcd.module) return StatusFailed;
    return LoadFormatRows(kPhotoCd, fileName, bitmap, callback, bits, userData);
}

int MV_API MV_LoadPCDBitmap(const char* fileName, BitmapRecord* bitmap) {
    return LoadFormatBitmap(kPhotoCd, fileName, bitmap);
}
