/*
 * Puts the GDI, clipboard and spooler state in place that a test paints to, and takes it down
 * again in destructors. Painted pixels come back as an Image from the memory of a Canvas;
 * ReadDevice copies another device into a Canvas first and then goes the same way. Print jobs go
 * through a file: the printer's port writes PostScript there, and TakePages moves it away and has
 * Ghostscript turn it into one PPM file a page. Relative file names here mean the working
 * directory.
 */
#include "support/desktop_win.h"

#include <gtest/gtest.h>
#include <winspool.h>

#include <fstream>

#include "support/dibs.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

constexpr char kPrinterName[] = "Test printer";
// Doubles as the name of the printer's port, which is how the output of a job ends up in a file.
constexpr char kJobFile[] = "C:\\job.ps";
constexpr char kDescriptionFile[] = "C:\\test.ppd";

// The imageable area equals the page, 612 x 792 points, so nothing is cut off at the margins. Both
// sizes must agree with kPageWidth and kPageHeight.
constexpr char kDescription[] = R"ppd(*PPD-Adobe: "4.3"
*NickName: "Test printer"
*LanguageLevel: "2"
*ColorDevice: True
*DefaultResolution: 72dpi
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: "<</PageSize [612 792]>> setpagedevice"
*CloseUI: *PageSize
*DefaultImageableArea: Letter
*ImageableArea Letter: "0 0 612 792"
*DefaultPaperDimension: Letter
*PaperDimension Letter: "612 792"
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)ppd";

// The structures of the spooler want text that is not const, and leave it alone.
char* Text(const char* text) {
    return const_cast<char*>(text);
}

// The driver goes in first, because the printer refers to it by name. ASSERT_TRUE leaves only this
// function, so a caller carries on after a failure.
void InstallPrinter() {
    std::ofstream(kDescriptionFile) << kDescription;
    DRIVER_INFO_3A driver = {.cVersion = 3,
                             .pName = Text(kPrinterName),
                             .pDriverPath = Text("wineps.drv"),
                             .pDataFile = Text(kDescriptionFile),
                             .pConfigFile = Text("wineps.drv"),
                             .pDefaultDataType = Text("RAW")};
    // APD_COPY_FROM_DIRECTORY takes the files from the paths given above, not from the driver
    // directory.
    ASSERT_TRUE(AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&driver),
                                    APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY));
    PRINTER_INFO_2A printer = {.pPrinterName = Text(kPrinterName),
                               .pPortName = Text(kJobFile),
                               .pDriverName = Text(kPrinterName),
                               .pPrintProcessor = Text("WinPrint"),
                               .pDatatype = Text("RAW")};
    HANDLE added = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
    ASSERT_TRUE(added);
    ClosePrinter(added);
}

void ClearClipboard() {
    EXPECT_TRUE(OpenClipboard(nullptr) && EmptyClipboard() && CloseClipboard());
}

}  // namespace

Canvas::Canvas(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    // The negative height puts the top row first in memory. At 32 bits a row needs no padding
    // either, so the pixels form one plain array from the top left.
    const BITMAPINFO info = {{sizeof info.bmiHeader, width, -height, 1, 32}};
    section_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &pixels_, nullptr, 0);
    SelectObject(dc_, section_);
    // RGBQUAD starts with blue: RGB(1, 2, 3) becomes the bytes 3, 2, 1, 0.
    const RGBQUAD background = {GetBValue(kBackground), GetGValue(kBackground), GetRValue(kBackground), 0};
    std::fill_n(static_cast<RGBQUAD*>(pixels_), width * height, background);
}

// The context goes first, since a bitmap cannot be deleted while it is selected into one.
Canvas::~Canvas() {
    DeleteDC(dc_);
    DeleteObject(section_);
}

Image Canvas::Pixels() const {
    // GDI may hold drawing calls back in a batch; without the flush, the memory could lack the
    // latest of them.
    GdiFlush();
    Image image{width_, height_};
    for (const RGBQUAD pixel : std::span(static_cast<const RGBQUAD*>(pixels_), width_ * height_)) {
        image.pixels.push_back(RGB(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue));
    }
    return image;
}

// Right and bottom are exclusive: an area of {10, 20, 14, 23} gives 4 x 3 pixels.
Image ReadDevice(HDC dc, const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const Canvas copy(width, height);
    EXPECT_TRUE(BitBlt(copy, 0, 0, width, height, dc, area.left, area.top, SRCCOPY));
    return copy.Pixels();
}

// With no palette for the bitmap, nothing is selected, and the destructor has nothing to undo. The
// initialisers rely on palette_ being declared before before_.
PaintPalette::PaintPalette(HDC dc, const BitmapRecord& bitmap)
    : dc_(dc),
      palette_(MV_CreatePaintPalette(dc, &bitmap)),
      before_(palette_ ? SelectPalette(dc, palette_, FALSE) : nullptr) {
    RealizePalette(dc);
}

PaintPalette::~PaintPalette() {
    if (!palette_) return;
    // The old palette goes back first, so that ours is no longer in use when it is deleted.
    SelectPalette(dc_, before_, TRUE);
    DeleteObject(palette_);
}

// Handling a message can bring on further ones a little later, hence several rounds. A wait ends
// early when input arrives, so the waits add up to about 60 ms at most.
void PumpMessages() {
    constexpr int kRounds = 3;
    constexpr DWORD kPause = 20;  // milliseconds, for the X server to answer
    for (int round = 0; round < kRounds; ++round) {
        for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kPause, QS_ALLINPUT);
    }
}

ScratchClipboard::ScratchClipboard() {
    ClearClipboard();
}

ScratchClipboard::~ScratchClipboard() {
    ClearClipboard();
}

void ScratchClipboard::Put(UINT format, const std::vector<uint8_t>& bytes) const {
    Put(format, ToGlobal(bytes));
}

// Nothing is emptied here, so calls with different formats place them side by side.
void ScratchClipboard::Put(UINT format, HANDLE object) const {
    EXPECT_TRUE(OpenClipboard(nullptr) && SetClipboardData(format, object) && CloseClipboard());
}

// An installed printer outlives the object, so a later one finds it and only makes it the default
// again.
PostScriptPrinter::PostScriptPrinter() {
    HANDLE installed = nullptr;
    if (OpenPrinterA(Text(kPrinterName), &installed, nullptr)) {
        ClosePrinter(installed);
    } else {
        InstallPrinter();
    }
    EXPECT_TRUE(SetDefaultPrinterA(kPrinterName));
    // A job left by an earlier run would otherwise be taken for one of this test.
    DeleteFileA(kJobFile);
}

PostScriptPrinter::~PostScriptPrinter() {
    // A null value deletes the entry that names the default printer.
    WriteProfileStringA("windows", "device", nullptr);
    // Wine keeps an aborted job's spool file open, which would block the job of that number in another process.
    MustRun("rm -f \"$WINEPREFIX\"/drive_c/windows/system32/spool/printers/*");
}

std::vector<Image> PostScriptPrinter::TakePages() const {
    std::vector<Image> pages;
    // Moving the file, not copying it, keeps the next call from seeing this job again. Without a
    // job there are no pages.
    if (!MoveFileExA(kJobFile, "job.ps", MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return pages;
    // Old pages must go, because the loop below counts up to the first missing name: after a job
    // of three pages, one of two would seem to have three.
    MustRun("rm -f page*.ppm; gs -q -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -sOutputFile=page%d.ppm job.ps");
    for (std::string name; FileExists(name = "page" + std::to_string(pages.size() + 1) + ".ppm");) {
        pages.push_back(ParsePnm(ReadFileBytes(name)));
    }
    return pages;
}

}  // namespace mivo::test
