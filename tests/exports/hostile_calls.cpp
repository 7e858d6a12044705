/*
 * Expands the export list into one Attack per export, which deduces the parameter types from the
 * function and makes repeated calls with drawn arguments. An Arguments object lives for one call:
 * Next picks a number or null, or hands over to the Pointer overload for the type, and the object
 * owns the bitmaps and rectangles it gives out. RestoreSettings follows each call, so that one
 * export's open session or callback does not reach the next. An export whose address is null is
 * neither called nor counted.
 */
#include "exports/hostile_calls.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <set>
#include <tuple>

#include "support/format_cases.h"
#include "support/resources.h"
#include "support/tools.h"

#ifndef _WIN32  // those that need real GDI or USER are absent here, and so null
#define EXPORT(name, bytes, ordinal) extern "C" [[gnu::weak]] decltype(name) name;
#include "export_list.inc"
#undef EXPORT
#endif

namespace mivo::test {
namespace {

// No library can know that a buffer is shorter than its caller says, so these are not told of huge ones.
const std::set<std::string> kTakeALength = {
    "MV_ConvertBuffer",     "MV_ConvertColorSpace",   "MV_FileInfoMemory",     "MV_LoadMemory",
    "MV_LoadBitmapMemory",  "MV_DecompressMemory",    "MV_SetComment",         "MV_DecompressBitmapMemory",
    "MV_StartCompressData", "MV_StartDecompressData", "MV_StartCompressBuffer"};

// Nor can it tell a made-up handle or table from a real one, and it would keep a callback.
const std::set<std::string> kTakeNoBuffer = {"MV_ChangeFromDIB",     "MV_LoadFileOffset",     "MV_SaveFileOffset",
                                             "MV_SetUserMatchTable", "MV_FreeUserMatchTable", "MV_RedirectIO"};

// The arguments of one call.
class Arguments {
public:
    Arguments(const std::string& name, std::mt19937& random, HDC device)
        : random_(random),
          device_(device),
          huge_(!kTakeALength.contains(name)),
          buffers_(!kTakeNoBuffer.contains(name)) {}

    // Of two records that MV_CopyBitmapHandle has made the same, only one may be freed.
    ~Arguments() {
        // Rewriting the first record makes it forget the shared handles; the second still holds
        // them when the deque is destroyed after this body.
        if (bitmaps_.size() == 2 && std::memcmp(&bitmaps_[0], &bitmaps_[1], sizeof(BitmapRecord)) == 0) {
            MV_InitBitmap(&bitmaps_[0], 0, 0, 8);
        }
    }

    template <class T>
    T Next() {
        using Target = std::remove_cv_t<std::remove_pointer_t<T>>;
        if constexpr (std::is_integral_v<T>) {
            return static_cast<T>(Number());
        } else if (OneIn(6)) {
            return nullptr;
        } else {
            // The null pointer is only a tag that selects an overload by type. Const is stripped
            // first, so const char* and char* both reach Pointer(char*).
            return Pointer(static_cast<Target*>(nullptr));
        }
    }

private:
    bool OneIn(unsigned n) { return random_() % n == 0; }

    template <class T>
    T OneOf(std::initializer_list<T> values) {
        return values.begin()[random_() % values.size()];
    }

    int Number() {
        // Three draws in four give an ordinary number, and values listed twice come up twice as
        // often. The fourth is extreme, or 0 for the exports that take a length.
        if (!OneIn(4)) return OneOf({0, 0, 1, 1, 2, 3, 4, 5, 6, 8, 8, 10, 16, 24, 24, 32, 100, 480});
        return huge_ ? OneOf({INT_MIN, INT_MIN + 1, -1, 65536, 0x40000000, INT_MAX - 1, INT_MAX}) : 0;
    }

    BitmapRecord* Pointer(BitmapRecord*) {
        const Layout layout = {OneOf({0, 1, 4, 8, 16, 24, 32}), OneOf({0, 1, 1, -1}), OneOf({0, 2, 7})};
        Bitmap& bitmap = bitmaps_.emplace_back(MakePicture(OneOf({1, 10}), OneOf({1, 3}), layout));
        // One record in four has been freed, and half of those are then given dimensions again,
        // which may be negative, without a new allocation.
        if (OneIn(4)) {
            MV_FreeBitmap(&bitmap);
            if (OneIn(2)) MV_InitBitmap(&bitmap, OneOf({0, -1, 10}), OneOf({0, -1, 3}), OneOf({0, 8, 24}));
        }
        return &bitmap;
    }

    BitmapRecord* const* Pointer(BitmapRecord**) {
        for (BitmapRecord*& plane : planes_) plane = Next<BitmapRecord*>();
        return planes_;
    }

    const char* Pointer(char*) {
        const char* name = OneOf({"picture", "picture", "other", "no/such/file", ""});
        // Written anew each time, whichever name was drawn, since an earlier call may have
        // overwritten the file.
        WriteFileBytes("picture", Sample());
        return name;
    }

    RECT* Pointer(RECT*) { return &rects_.emplace_back(RECT{Number(), Number(), Number(), Number()}); }
    HDC Pointer(HDC) { return device_; }
    HWND Pointer(HWND) { return nullptr; }
    HBITMAP Pointer(HBITMAP) { return nullptr; }
    // The temporary picture is gone after this statement, so its palette is duplicated rather than
    // lent.
    HPALETTE Pointer(HPALETTE) { return MV_DupPalette(MakePicture(1, 1, {4}).PaletteHandle); }

    ResizeState* Pointer(ResizeState*) {
        ResizeState* state = nullptr;
        MV_StartResize(5, 5, 9, 3, &state);
        return state;
    }

    template <class Result, class... Args>
    auto Pointer(Result(MV_CDECL*)(Args...)) -> Result(MV_CDECL*)(Args...) {
        if (!buffers_) return nullptr;
        // A lambda without captures converts to a plain function pointer, here of exactly the
        // signature that the export takes.
        return [](Args...) { return Result{StatusOk}; };
    }

    // Any other record or buffer: zeros, or a file. It outlives the call, as the streaming codecs need.
    template <class T>
    T* Pointer(T*) {
        // Static in a template, so each T has four blocks of its own. Successive arguments take
        // different blocks, and a repeated resize to 65536 bytes does not move them.
        static std::vector<uint8_t> blocks[4];
        std::vector<uint8_t>& block = blocks[nextBlock_++ % std::size(blocks)];
        block.resize(1 << 16);
        std::memset(block.data(), 0, block.size());
        if (std::is_void_v<T>) std::ranges::copy(Sample(), block.begin());
        return buffers_ ? static_cast<T*>(static_cast<void*>(block.data())) : nullptr;
    }

    const File& Sample() {
        static const std::vector<File> kFiles = [] {
            Bitmap picture = MakePicture(5, 4);
            return std::vector{Saved(picture, FmtBmp), Saved(picture, FmtJfif, 24, 50), Saved(picture, FmtTiff, 1),
                               Saved(picture, FmtTga, 32)};
        }();
        return kFiles[random_() % kFiles.size()];
    }

    std::mt19937& random_;
    HDC device_;
    bool huge_;
    bool buffers_;
    // A deque does not move its elements when it grows at the end, so the pointers already handed
    // out for this call stay valid.
    std::deque<Bitmap> bitmaps_;
    std::deque<RECT> rects_;
    BitmapRecord* planes_[4] = {};
    size_t nextBlock_ = 0;
};

void RestoreSettings() {
    const PageOption defaults(0);
    MV_EndCompressBuffer();
    MV_EndCompressData();
    MV_SetStatusCallBack(nullptr);
    MV_SetLoadInfoCallback(nullptr);
    MV_DefaultDithering(DitherOrdered);
}

template <class Result, class... Args>
bool Attack(const char* name, Result(MV_API* function)(Args...), int calls, HDC device) {
    if (!function) return false;
    std::fprintf(stderr, "%s ", name);  // so that a crash has a name
    // Seeding for each export keeps its arguments the same when others are added to the list or
    // removed.
    std::mt19937 random(1);
    // Without parameters there is nothing to vary, so one call is enough.
    for (int call = 0; call < (sizeof...(Args) > 0 ? calls : 1); ++call) {
        Arguments arguments(name, random, device);
        // Braces fix the evaluation order from left to right, so the draws reach the parameters in
        // a set order.
        std::apply(function, std::tuple<Args...>{arguments.Next<Args>()...});
        // The arguments are still alive here, so a session that is closed now can still reach its
        // buffers and bitmaps.
        RestoreSettings();
    }
    return true;
}

}  // namespace

int MakeHostileCalls(int callsPerExport, HDC device) {
    const AllocationCeiling ceiling(4 << 20);
    int exports = 0;
#define EXPORT(name, bytes, ordinal) exports += Attack(#name, name, callsPerExport, device);
#include "export_list.inc"
#undef EXPORT
    ForgiveLeaks();  // results are dropped, and allocated records are offered for overwriting
    return exports;
}

}  // namespace mivo::test
