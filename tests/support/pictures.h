// Pictures for tests, made and read through the public header but without the library's own pixel code.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "mivo.h"

namespace mivo::test {

// A record that is freed at the end of the scope. `&bitmap` can be passed to any export.
struct Bitmap : BitmapRecord {
    Bitmap() : BitmapRecord{} {}
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap() { MV_FreeBitmap(this); }
};

struct Layout {
    int bits = 24;  // or BitsGrey
    int order = OrderBgr;
    int view = ViewBottomUp;
    int memoryType = AllocTypeDefault;
};
std::ostream& operator<<(std::ostream& out, const Layout& layout);

// Every depth and grey, in both row orders and, above 8 bits, both colour orders.
std::vector<Layout> AllLayouts();

// What a bitmap shows: its colours, top line first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    COLORREF& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Image&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Image& image);

// Rows of '#' for black and '.' for any other colour, each ended by '/'.
std::string DrawingOf(const Image& image);

// Flat runs, repeated rows and noise, with no symmetry. The same seed shows the same picture in either row or colour
// order. At 1 bit the palette is black, white for an odd seed and white, black for an even one; at 4 and 8 bits it is
// scrambled colours.
Bitmap MakePicture(int width, int height, Layout layout = {}, unsigned seed = 1);

// Smooth gradients, for lossy work.
Image Gradients(int width, int height);

// A bitmap that shows the image, as nearly as the layout allows; up to 8 bits it has the fixed palette.
Bitmap FromImage(const Image& image, Layout layout = {});
Image ImageOf(BitmapRecord& bitmap);

// All the storage, padding included.
std::vector<uint8_t> StorageOf(BitmapRecord& bitmap);

// Over all channels of two images of one size.
int MaxDifference(const Image& a, const Image& b);
double Psnr(const Image& a, const Image& b);

// Binary PPM, to exchange images with other programs. The parser also takes binary PBM and PGM.
std::vector<uint8_t> ToPpm(const Image& image);
Image ParsePnm(const std::vector<uint8_t>& bytes);

// Records the calls of the status callback while it lives, and answers the call numbered `stopAt`, from 0, with kStop.
class ProgressLog {
public:
    static constexpr int kStop = 7;

    explicit ProgressLog(int stopAt = -1);
    ProgressLog(const ProgressLog&) = delete;
    ~ProgressLog();

    const std::vector<int>& Calls() const { return calls_; }

private:
    static int MV_CDECL Record(int percent);

    int stopAt_;
    std::vector<int> calls_;
};

// Sets the page number of the options while it lives.
struct PageOption {
    explicit PageOption(int page, int flags = TiffOptNoSubfileType);
    PageOption(const PageOption&) = delete;
    ~PageOption();
};

}  // namespace mivo::test
