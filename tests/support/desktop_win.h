// Devices to paint on and read back: a memory canvas, the screen, the clipboard and a PostScript printer. They are
// for *_win_test.cpp files, whose tests take turns, so that each has the screen, clipboard and printer to itself.
#pragma once

#include "support/pictures.h"

namespace mivo::test {

// A true-colour memory device context, filled with kBackground.
class Canvas {
public:
    static constexpr COLORREF kBackground = RGB(1, 2, 3);

    Canvas(int width, int height);
    Canvas(const Canvas&) = delete;
    ~Canvas();

    operator HDC() const { return dc_; }
    Image Pixels() const;

private:
    int width_;
    int height_;
    HDC dc_;
    void* pixels_ = nullptr;
    HBITMAP section_;
};

// What a device shows in a rectangle, read without the library.
Image ReadDevice(HDC dc, const RECT& area);

// Selects and realises the bitmap's paint palette while it lives, as a caller must for indexed painting.
class PaintPalette {
public:
    PaintPalette(HDC dc, const BitmapRecord& bitmap);
    PaintPalette(const PaintPalette&) = delete;
    ~PaintPalette();

private:
    HDC dc_;
    HPALETTE palette_;
    HPALETTE before_;
};

// Dispatches the waiting messages. A window can be read back from the screen only after this.
void PumpMessages();

// Empties the clipboard at both ends of its life.
struct ScratchClipboard {
    ScratchClipboard();
    ScratchClipboard(const ScratchClipboard&) = delete;
    ~ScratchClipboard();

    // Adds a copy of the bytes, or a GDI object, which the clipboard then owns.
    void Put(UINT format, const std::vector<uint8_t>& bytes) const;
    void Put(UINT format, HANDLE object) const;
};

// While it lives, the default printer is one that writes PostScript for a borderless page at 72 dots per inch.
class PostScriptPrinter {
public:
    static constexpr int kPageWidth = 612;
    static constexpr int kPageHeight = 792;

    PostScriptPrinter();
    PostScriptPrinter(const PostScriptPrinter&) = delete;
    ~PostScriptPrinter();

    // The pages of the job that has ended since the last call, as Ghostscript renders them, a pixel to a device unit.
    std::vector<Image> TakePages() const;
};

}  // namespace mivo::test
