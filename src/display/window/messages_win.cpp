// The bitmap window's private messages.
#include <array>
#include <cstring>

#include "display/window/window_win.h"

namespace mivo {
namespace {

// ---- Requests. A bad one throws before anything has changed. ----

template <class T>
T* PointerIn(LPARAM lParam) {
    return reinterpret_cast<T*>(lParam);
}

// Reads only the leading size field, so that a request's length is known before a field behind it
// is touched.
unsigned RequestSize(LPARAM lParam, int status = ErrBadParameter) {
    return Required(PointerIn<const unsigned>(lParam), status);
}

// The size must match exactly. The result refers to the sender's memory and is not a copy, so it
// must not be kept after the message has been answered.
template <class Request>
const Request& RequestIn(LPARAM lParam, int status = ErrBadParameter) {
    Require(RequestSize(lParam, status) == sizeof(Request), status);
    return *PointerIn<const Request>(lParam);
}

// The array is zeroed and one longer than the longest field, so a name that fills its field
// without a null still ends in one. `fieldSize` must not exceed WndFileNameSize.
std::array<char, WndFileNameSize + 1> Terminated(const char* field, size_t fieldSize) {
    std::array<char, WndFileNameSize + 1> name{};
    std::copy(field, std::find(field, field + fieldSize, '\0'), name.begin());
    return name;
}

// ---- Another picture ----

int ReduceColors(WindowData& data) {
    BitmapRecord& bitmap = data.bitmap;
    // Pictures above 8 bits and those that already have the fixed palette stay as they are.
    if (bitmap.BitsPerPixel > 8 || (bitmap.Flags & BmpFlagFixedPalette)) return StatusOk;
    bitmap.DitherMethod = DitherFloydSteinberg;
    const int status = MV_ColorResolution(&bitmap, bitmap.BitsPerPixel, ColorResFixedPalette, nullptr, nullptr);
    // A picture that could not be reduced is not kept, so a failed load with this style leaves the
    // window empty.
    if (status != StatusOk) data.DropImage();
    return status;
}

int WndLoadFile(WindowData& data, LPARAM lParam) {
    const unsigned size = RequestSize(lParam);
    Require(size == sizeof(WndLoadRequest) || size == WndShortLoadRequestSize, ErrBadParameter);
    // The name's room is what the request's size leaves after the offset of FileName, so a short
    // request is not read past its end. The name is copied before the old picture goes.
    const auto name =
        Terminated(PointerIn<WndLoadRequest>(lParam)->FileName, size - offsetof(WndLoadRequest, FileName));
    data.DropImage();
    data.viewport.ScrollHome();
    const int status = MV_LoadBitmap(name.data(), &data.bitmap, 0, data.style & WndStyleLoadRgb ? OrderRgb : OrderBgr);
    return status == StatusOk && (data.style & WndStyleReduceColors) ? ReduceColors(data) : status;
}

int WndFreeBitmap(WindowData& data, LPARAM) {
    data.DropImage();
    // WndGetBitmapInfo reads the record without asking HasImage, so the zeros make it report 0 x 0
    // after this.
    data.bitmap.Width = data.bitmap.Height = 0;
    return StatusOk;
}

// Whether the record is the window's own, or a copy of that.
bool Holds(const WindowData& data, const BitmapRecord& record) {
    // Equal storage handles mean shared pixels, whatever the other fields of the two records say.
    return data.HasImage() && (record.Flags & BmpFlagAllocated) && record.StorageHandle == data.bitmap.StorageHandle;
}

void TakeOver(WindowData& data, const BitmapRecord& record) {
    // With shared storage the old picture must not be dropped, as the incoming record refers to
    // the same pixels; then only the fields are replaced.
    if (!Holds(data, record)) data.DropImage();
    data.bitmap = record;
}

// Takes the record over without copying its pixels, so the sender's record and the window's then
// name the same storage.
int WndSetBitmapRecord(WindowData& data, LPARAM lParam) {
    if (const auto* record = PointerIn<const BitmapRecord>(lParam)) {
        TakeOver(data, *record);
    } else {
        // Null makes the window give up its claim without DropImage, which leaves the storage to
        // whoever else holds the record.
        data.bitmap.Flags &= ~BmpFlagAllocated;
    }
    data.viewport.ScrollHome();
    return StatusOk;
}

int WndCopyBitmapIn(WindowData& data, LPARAM lParam) {
    auto* record = PointerIn<BitmapRecord>(lParam);
    // Dropping the picture first would take away the source of the copy when the record is the
    // window's own, so that case is settled before.
    if (record && Holds(data, *record)) {
        TakeOver(data, *record);
        return StatusOk;
    }
    data.DropImage();
    // Null simply empties the window, and counts as success.
    return record ? MV_CopyBitmap(&data.bitmap, record) : StatusOk;
}

int WndPasteClipboard(WindowData& data, LPARAM) {
    // The old picture is gone even when the paste then fails.
    data.DropImage();
    return MV_CopyFromClipboard(data.window, &data.bitmap);
}

// The scan runs a message loop, in which the window may be painted or given another picture: it gets its own record.
int WndAcquireScan(WindowData& data, LPARAM) {
    data.DropImage();
    BitmapRecord scan{};
    const int status = MV_TwainAcquire(data.window, &scan);
    if (status == StatusOk) {
        // A picture that was set while the scan ran gives way to the scan here. After a failed
        // scan it stays, and only the local record is freed.
        TakeOver(data, scan);
    } else {
        MV_FreeBitmap(&scan);
    }
    return status;
}

// ---- The view ----

int WndSetStyle(WindowData& data, LPARAM style) {
    // The two styles may differ in their scroll bars. data.style holds the bars that the window
    // may show, while the real style keeps those on display now, until the next layout shows or
    // hides them.
    data.style = style;
    SetWindowLongA(data.window, GWL_STYLE, (style & ~kScrollBars) | (RealStyle(data.window) & kScrollBars));
    return StatusOk;
}

int WndSetDisplayRect(WindowData& data, LPARAM lParam) {
    data.viewport.SetDisplayRect(Required(PointerIn<const RECT>(lParam)));
    return StatusOk;
}

int WndSetSourceRect(WindowData& data, LPARAM lParam) {
    // The rectangle is copied, so the sender need not keep it; null removes the clip.
    data.sourceClip = lParam ? std::optional(*PointerIn<const RECT>(lParam)) : std::nullopt;
    return StatusOk;
}

int WndMarkDirty(WindowData& data, LPARAM lParam) {
    // The low word marks the layout and the high word the palette. Zero leaves an earlier mark
    // standing, so this message cannot cancel work that is still due.
    data.layoutDirty |= LOWORD(lParam) != 0;
    data.paletteDirty |= HIWORD(lParam) != 0;
    return StatusOk;
}

int WndSetZoom(WindowData& data, LPARAM lParam) {
    // The result is the zoom before, not a status.
    return data.viewport.SetZoom(LOWORD(lParam));
}

int WndZoomAtPoint(WindowData& data, LPARAM lParam) {
    return data.viewport.ZoomAtPoint(data.ImageSize(), ClientAreaOf(data.window, ClientSize(data.window)),
                                     Required(PointerIn<const WndZoomRequest>(lParam)));
}

// ---- Working on the picture ----

// Calls an export with the window's bitmap and with what each of the `Arguments` takes from lParam.
template <auto Export, auto... Arguments>
int Call(WindowData& data, [[maybe_unused]] LPARAM lParam) {
    // Each argument is a function that picks its value out of lParam, in the export's parameter
    // order. With 0x00C80140, Call<MV_SizeBitmap, LowWord, HighWord> passes 320 and 200.
    return Export(&data.bitmap, Arguments(lParam)...);
}

int LowWord(LPARAM lParam) {
    return LOWORD(lParam);
}
int HighWord(LPARAM lParam) {
    return HIWORD(lParam);
}
COLORREF Color(LPARAM lParam) {
    return lParam;
}

int WndRotate(WindowData& data, LPARAM lParam) {
    const int status = Call<MV_RotateBitmap, SignedLowWord, HighWord>(data, lParam);
    // Whether the layout is out of date depends on the high word, so the mark is set here and not
    // in the table, and also when the rotation failed.
    data.layoutDirty |= HighWord(lParam) != 0;
    return status;
}

int WndShear(WindowData& data, LPARAM lParam) {
    const auto& request = RequestIn<WndShearRequest>(lParam);
    return MV_ShearBitmap(&data.bitmap, request.Angle, request.Horizontal, request.Fill);
}

int WndColorRes(WindowData& data, LPARAM lParam) {
    // The size tells the two kinds of request apart. Any size that fits neither is refused by the
    // RequestIn below, before the record is touched.
    if (RequestSize(lParam) == sizeof(WndColorResPaletteRequest)) {
        const auto& request = RequestIn<WndColorResPaletteRequest>(lParam);
        return MV_ColorResBitmap(&data.bitmap, &data.bitmap, request.BitsPerPixel, request.Flags, request.Palette,
                                 request.Colours, nullptr, nullptr);
    }
    const auto& request = RequestIn<WndColorResRequest>(lParam);
    // The method travels in the record and not as an argument, so it has to be set before the
    // call, and it stays set afterwards.
    data.bitmap.DitherMethod = request.DitherMethod;
    return MV_ColorResolution(&data.bitmap, request.BitsPerPixel, request.Flags, nullptr, nullptr);
}

int WndPrint(WindowData& data, LPARAM lParam) {
    // The ordinary answer here is a handle and not a status; a malformed request gives
    // StatusFailed where the other requests give ErrBadParameter.
    const auto& request = RequestIn<WndPrintRequest>(lParam, StatusFailed);
    return reinterpret_cast<LRESULT>(MV_PrintBitmapExt(request.Dc, &data.bitmap, request.X, request.Y, request.Width,
                                                       request.Height, request.EndDoc));
}

int WndTwainSelect(WindowData& data, LPARAM) {
    return MV_TwainSelect(data.window);
}

// ---- The messages that end in a refresh ----

enum Marks { kNeither = 0, kLayout = 1, kPalette = 2, kBoth = kLayout | kPalette };

struct Command {
    UINT message;
    Marks marks;  // what is out of date afterwards, whether the action succeeded or not
    int (*action)(WindowData&, LPARAM);
};

// A new message that ends in a refresh needs just a row here. kNeither does not mean that nothing
// is repainted, as RunCommand calls WndRefresh for every row; WndRotate and WndMarkDirty set their
// marks themselves.
constexpr Command kCommands[] = {
    {WndMsgLoadFile, kBoth, WndLoadFile},
    {WndMsgFreeBitmap, kBoth, WndFreeBitmap},
    {WndMsgSetBitmapRecord, kBoth, WndSetBitmapRecord},
    {WndMsgCopyBitmapIn, kBoth, WndCopyBitmapIn},
    {WndMsgPasteFromClipboard, kBoth, WndPasteClipboard},
    {WndMsgTwainAcquire, kBoth, WndAcquireScan},
    {WndMsgTwainSelect, kNeither, WndTwainSelect},
    {WndMsgPrint, kNeither, WndPrint},

    {WndMsgSetStyle, kLayout, WndSetStyle},
    {WndMsgSetZoom, kLayout, WndSetZoom},
    {WndMsgZoomAtPoint, kLayout, WndZoomAtPoint},
    {WndMsgSetDisplayRect, kLayout, WndSetDisplayRect},
    {WndMsgSetSourceRect, kNeither, WndSetSourceRect},
    {WndMsgMarkDirty, kNeither, WndMarkDirty},

    {WndMsgFlip, kNeither, Call<MV_FlipBitmap>},
    {WndMsgReverse, kNeither, Call<MV_ReverseBitmap>},
    {WndMsgRotate, kNeither, WndRotate},
    {WndMsgShear, kLayout, WndShear},
    {WndMsgSizeBitmap, kLayout, Call<MV_SizeBitmap, LowWord, HighWord>},
    {WndMsgResample, kLayout, Call<MV_ResampleBitmap, SignedLowWord, SignedHighWord>},

    {WndMsgAverageFilter, kNeither, Call<MV_AverageFilterBitmap, LowWord>},
    {WndMsgMedianFilter, kNeither, Call<MV_MedianFilterBitmap, LowWord>},
    {WndMsgSpatialFilter, kNeither, Call<MV_SpatialFilterBitmap, PointerIn<const SpatialFilterRecord>>},
    {WndMsgMosaic, kNeither, Call<MV_MosaicBitmap, LowWord>},
    {WndMsgSharpen, kNeither, Call<MV_SharpenBitmap, SignedLowWord>},
    {WndMsgAddNoise, kNeither, Call<MV_AddBitmapNoise, LowWord, HighWord>},
    {WndMsgClear, kNeither, Call<MV_ClearBitmap>},
    {WndMsgFill, kNeither, Call<MV_FillBitmap, Color>},

    {WndMsgChangeIntensity, kPalette, Call<MV_ChangeBitmapIntensity, SignedLowWord>},
    {WndMsgChangeContrast, kPalette, Call<MV_ChangeBitmapContrast, SignedLowWord>},
    {WndMsgChangeHue, kPalette, Call<MV_ChangeBitmapHue, SignedLowWord>},
    {WndMsgChangeSaturation, kPalette, Call<MV_ChangeBitmapSaturation, SignedLowWord>},
    {WndMsgHistoEqualize, kPalette, Call<MV_HistoEqualizeBitmap>},
    {WndMsgInvert, kPalette, Call<MV_InvertBitmap>},
    {WndMsgPosterize, kPalette, Call<MV_PosterizeBitmap, LowWord>},
    {WndMsgGammaCorrect, kPalette, Call<MV_GammaCorrectBitmap, LowWord>},
    {WndMsgIntensityDetect, kPalette, Call<MV_IntensityDetectBitmap, LowWord, HighWord>},
    {WndMsgGrayScale, kPalette, Call<MV_GrayScaleBitmap>},
    {WndMsgHalfTone, kPalette, Call<MV_HalfToneBitmap, SignedLowWord>},
    {WndMsgColorRes, kPalette, WndColorRes},
};

// An empty result means that the message is not in the table, which differs from an action that
// returned 0.
std::optional<LRESULT> RunCommand(WindowData& data, UINT message, bool refresh, LPARAM lParam) {
    const auto* command = std::ranges::find(kCommands, message, &Command::message);
    if (command == std::end(kCommands)) return std::nullopt;
    // An action that throws skips the marks and the refresh below, which is why requests are
    // checked before anything changes.
    const int result = command->action(data, lParam);
    // Marks are only ever added here. Without `refresh` the layout mark waits, so a sender can run
    // several commands and have them laid out once, with the last.
    if (command->marks & kLayout) data.layoutDirty = true;
    if (command->marks & kPalette) data.paletteDirty = true;
    WndRefresh(data, refresh);
    return result;
}

// ---- The messages that only read ----

int WndSaveFile(WindowData& data, const WndSaveRequest& request) {
    // The terminated name is a temporary that lives until the call has returned.
    return MV_SaveBitmap(Terminated(request.FileName, sizeof request.FileName).data(), &data.bitmap, request.Format,
                         request.BitsPerPixel, request.Quality);
}

int WndGetBitmapInfo(const BitmapRecord& bitmap, WPARAM size, WndBitmapInfo& info) {
    Require(size <= sizeof info, ErrBadParameter);
    info = {sizeof info, bitmap.Width, bitmap.Height, bitmap.BitsPerPixel};
    return StatusOk;
}

}  // namespace

// Messages that leave the picture alone are answered directly. For the rest wParam says whether to
// refresh at once, and an empty result tells the caller that the message is not a private one.
std::optional<LRESULT> WndOnPrivateMessage(WindowData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WndMsgSaveFile: return WndSaveFile(data, RequestIn<WndSaveRequest>(lParam));
        case WndMsgCopyToClipboard: return MV_CopyToClipboard(data.window, &data.bitmap);
        case WndMsgGetBitmapInfo:
            return WndGetBitmapInfo(data.bitmap, wParam, Required(PointerIn<WndBitmapInfo>(lParam)));
        case WndMsgGetPalette: return data.HasImage() ? reinterpret_cast<LRESULT>(ActivePalette(data.bitmap)) : 0;
        // This is the window's own record and not a copy: what is written through it changes the
        // window's picture but sets no mark.
        case WndMsgGetBitmapRecord: return data.HasImage() ? reinterpret_cast<LRESULT>(&data.bitmap) : 0;
        default: return RunCommand(data, message, wParam != 0, lParam);
    }
}

}  // namespace mivo
