/*
 * Prints a bitmap through a caller's device context or in a job started on the default printer.
 * PrintInJob is the common path: it obtains the context, runs one of the two print methods, and
 * ends or aborts the job as needed. PrintInBands goes through a Painter, while PrintAtOnce gives
 * the whole picture to one StretchDIBits call. A returned context means success and can be passed
 * on to the next call, except after endDoc, when it has been deleted and serves only as a sign of
 * success.
 */
#include "core/progress.h"
#include "display/gdi_win.h"

namespace mivo {
namespace {

HDC printJobDc = nullptr;  // of the job that MV_PrintBitmap has open

// ---- The job ----

// The profile names it as "device,driver,port".
OwnedDc OpenDefaultPrinter() {
    char device[81] = {};
    GetProfileStringA("windows", "device", "", device, sizeof device);
    // Cuts the text in place and returns what follows the comma, so device, driver and port all
    // point into the one array. A missing comma fails with StatusFailed.
    const auto splitOff = [](char* text) {
        char* comma = &Required(std::strchr(text, ','), StatusFailed);
        *comma = '\0';
        return comma + 1;
    };
    char* driver = splitOff(device);
    const char* port = splitOff(driver);
    return OwnedDc(CreateDCA(driver, device, port, nullptr));
}

void AbortJob(HDC dc) {
    AbortDoc(dc);
    DeleteDC(dc);
}

HDC StartJob() {
    OwnedDc dc = OpenDefaultPrinter();
    const DOCINFOA document = {sizeof document, "MIVO GRAPHIC"};
    Require(dc && StartDocA(dc.get(), &document) > 0, StatusFailed);
    if (StartPage(dc.get()) > 0) return dc.release();
    // The document has been started by now, so it must be aborted and not just dropped. AbortJob
    // deletes the context, hence the release.
    AbortJob(dc.release());
    Fail(StatusFailed);
}

bool EndJob(HDC dc) {
    // EndDoc and DeleteDC follow even when the page fails to end, so the context is gone whatever
    // the result.
    const bool pageEnded = EndPage(dc) > 0;
    const bool documentEnded = EndDoc(dc) > 0;
    DeleteDC(dc);
    return pageEnded && documentEnded;
}

using PrintMethod = void(HDC, BitmapRecord&, const PrintRequest&);

HDC PrintInJob(HDC callersDc, BitmapRecord* bitmap, const PrintRequest& request, bool endDoc, PrintMethod print) {
    HDC dc = callersDc ? callersDc : GuardOr<HDC>(nullptr, StartJob);
    if (!dc) return nullptr;
    // No bitmap counts as printed, so a call can merely open a job or end one.
    const bool printed = !bitmap || Guard([&] { print(dc, Allocated(bitmap), request); }) == StatusOk;
    // A job started here is aborted on failure. A caller's context stays open for the caller,
    // unless endDoc asks for its end below.
    if (!printed && !callersDc) {
        AbortJob(dc);
        return nullptr;
    }
    const bool ended = !endDoc || EndJob(dc);
    return printed && ended ? dc : nullptr;
}

// ---- The picture ----

// A colour printer dithers better than we can; on a black and white one, clustered dots survive the toner.
unsigned PrintingMode(HDC dc) {
    if (GetDeviceCaps(dc, NUMCOLORS) > 2) return DisplayMode() & ~DispDitheredPaint;
    return (DisplayMode() & ~DispIndexedPaint) | DispOrderedDither | DispClusteredScreen;
}

// The paint palette in the printer's device context, for a scope.
class PrinterPalette : Pinned {
public:
    PrinterPalette(HDC dc, const BitmapRecord& bitmap, const PaintDepth& depth)
        : dc_(dc), palette_(CreatePaintPalette(bitmap, depth)), selected_(std::in_place, dc, palette_.get()) {}
    ~PrinterPalette() {
        // Selects the former palette back before realising again, so the device returns to that
        // one. It also means palette_ is no longer selected when it is deleted after this body.
        selected_.reset();
        if (palette_) RealizePalette(dc_);
    }

private:
    HDC dc_;
    OwnedPalette palette_;
    std::optional<SelectedPalette> selected_;
};

void PrintInBands(HDC dc, BitmapRecord& bitmap, const PrintRequest& request) {
    const RECT target = PlaceOnPage(bitmap, request, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    const PaintDepth depth = ChoosePaintDepth(dc, bitmap, PrintingMode(dc));
    const PrinterPalette palette(dc, bitmap, depth);
    Painter painter(bitmap, depth, {target});
    if (!settings.statusCallback) {
        painter.Paint(DeviceSink{dc});
        return;
    }
    Progress progress(HeightOf(target));
    // PrintingMode either turns dithering off or makes it ordered, so no errors pass between lines
    // and single lines give the same pixels as a whole paint. Lines outside the painter's area
    // send nothing but still count as steps.
    for (LONG y = target.top; y < target.bottom; ++y) {
        painter.Paint({target.left, y, target.right, y + 1}, DeviceSink{dc});
        progress.Step();
    }
}

void PrintAtOnce(HDC dc, BitmapRecord& bitmap, const PrintRequest& request) {
    // An empty size prints nothing, yet counts as success in PrintInJob.
    if (request.width == 0 || request.height == 0) return;
    const PrinterPalette palette(dc, bitmap, ChoosePaintDepth(dc, bitmap, DisplayMode() & ~DispDitheredPaint));
    DibInfo info = DibInfoOf(bitmap);
    info.header.biClrUsed = ColorsAtDepth(bitmap.BitsPerPixel);
    const auto send = [&](const uint8_t* pixels) {
        StretchDIBits(dc, request.x, request.y, request.width, request.height, 0, 0, bitmap.Width, bitmap.Height,
                      pixels, info.Get(), DIB_RGB_COLORS, SRCCOPY);
    };
    if (IsLaidOutAsDib(bitmap)) {
        send(WholeImage(bitmap).Row(0));
    } else {  // a copy, so that nothing can leave the caller's picture turned over
        // The converted copy and its lock are temporaries that last until this statement ends, so
        // the pixels stay valid throughout the call to send.
        send(LockedGlobal(ConvertToDib(bitmap).get()).Bytes().data() + DibPixelsOffset(bitmap.BitsPerPixel));
    }
}

}  // namespace
}  // namespace mivo

using namespace mivo;

HDC MV_API MV_PrintBitmapExt(HDC dc, BitmapRecord* bitmap, int x, int y, int width, int height, int endDoc) {
    return PrintInJob(dc, bitmap, {x, y, width, height}, endDoc, PrintInBands);
}

HDC MV_API MV_PrintBitmapFast(HDC dc, BitmapRecord* bitmap, int x, int y, int width, int height, int endDoc) {
    // Sends the picture in one call only if its depth is already that of its DIB and it lacks
    // BmpFlagTempFile; otherwise it goes in bands.
    const bool atOnce = bitmap && !(bitmap->Flags & BmpFlagTempFile) && DibBitsFor(*bitmap) == bitmap->BitsPerPixel;
    return PrintInJob(dc, bitmap, {x, y, width, height}, endDoc, atOnce ? PrintAtOnce : PrintInBands);
}

HDC MV_API MV_PrintBitmap(BitmapRecord* bitmap, int x, int y, int width, int height, int endDoc) {
    // Empties the slot first, so that a context which PrintInJob ends or this function aborts is
    // not used again by the next call.
    HDC open = std::exchange(printJobDc, nullptr);
    HDC result = MV_PrintBitmapExt(open, bitmap, x, y, width, height, endDoc);
    if (endDoc) return result;
    if (open && !result) AbortJob(open);  // nobody else could end it
    return printJobDc = result;
}
