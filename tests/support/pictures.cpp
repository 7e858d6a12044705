#include "support/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <utility>

namespace mivo::test {
namespace {

ProgressLog* activeLog = nullptr;

void Expect(bool condition, const char* what) {
    if (!condition) throw std::runtime_error(what);
}

Bitmap Create(int width, int height, Layout layout, const RGBQUAD* palette) {
    Bitmap bitmap;
    Expect(MV_CreateBitmap(&bitmap, layout.memoryType, width, height, layout.bits, layout.order, palette,
                           layout.view) == StatusOk,
           "the test's bitmap could not be made");
    return bitmap;
}

int RowOf(const BitmapRecord& bitmap, int line) {
    return bitmap.ViewPerspective == ViewBottomUp ? bitmap.Height - 1 - line : line;
}

// Calls MV_PutPixelColor with value(x, y) for every pixel, from the top.
template <class Value>
void Paint(BitmapRecord& bitmap, Value value) {
    MV_AccessBitmap(&bitmap);
    for (int y = 0; y < bitmap.Height; ++y) {
        for (int x = 0; x < bitmap.Width; ++x) MV_PutPixelColor(&bitmap, RowOf(bitmap, y), x, value(x, y));
    }
    MV_ReleaseBitmap(&bitmap);
}

std::vector<RGBQUAD> TestPalette(int bits, unsigned seed) {
    const RGBQUAD black = {0, 0, 0, 0};
    const RGBQUAD white = {255, 255, 255, 0};
    if (bits == 1) return seed % 2 ? std::vector{black, white} : std::vector{white, black};
    std::vector<RGBQUAD> palette;
    for (unsigned i = 0; i < 256; ++i) palette.push_back({BYTE(i * 101 + seed), BYTE(i * 59 + 200), BYTE(i * 23), 0});
    return palette;
}

COLORREF DirectColor(const uint8_t* pixel, int bits, int order) {
    int channels[3] = {pixel[0], pixel[1], bits == 16 ? 0 : pixel[2]};
    for (int i = 0; bits == 16 && i < 3; ++i) {
        const int field = (pixel[0] | pixel[1] << 8) >> 5 * i & 31;
        channels[i] = field * 8 + field / 4;
    }
    if (order != OrderRgb) std::swap(channels[0], channels[2]);
    return RGB(channels[0], channels[1], channels[2]);
}

template <class Visit>
void ForEachDifference(const Image& a, const Image& b, Visit visit) {
    Expect(a.width == b.width && a.height == b.height, "the images differ in size");
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        for (const int shift : {0, 8, 16}) visit(int(a.pixels[i] >> shift & 255) - int(b.pixels[i] >> shift & 255));
    }
}

int PnmNumber(const std::vector<uint8_t>& bytes, size_t& at) {
    for (bool comment = false; comment || !std::isdigit(bytes.at(at)); ++at) {
        comment = bytes.at(at) == '#' || (comment && bytes[at] != '\n');
    }
    int number = 0;
    for (uint8_t digit; std::isdigit(digit = bytes.at(at++));) number = number * 10 + digit - '0';
    return number;
}

void SetOptions(int page, int flags) {
    const TiffOptionsRecord options = {150, 150, flags, 0, page};
    MV_SetTIFFOption(&options);
}

}  // namespace

Bitmap::Bitmap(Bitmap&& other) noexcept : BitmapRecord(std::exchange<BitmapRecord>(other, {})) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    std::swap<BitmapRecord>(*this, other);
    return *this;
}

std::ostream& operator<<(std::ostream& out, const Layout& layout) {
    return out << layout.bits << " bits, " << (layout.order == OrderRgb ? "RGB, " : "BGR, ")
               << (layout.view == ViewTopDown ? "top-down" : "bottom-up");
}

std::vector<Layout> AllLayouts() {
    std::vector<Layout> layouts;
    for (const int bits : {int{BitsGrey}, 1, 4, 8, 16, 24, 32}) {
        for (const int view : {ViewBottomUp, ViewTopDown}) {
            layouts.push_back({bits, OrderBgr, view});
            if (bits > 8) layouts.push_back({bits, OrderRgb, view});
        }
    }
    return layouts;
}

std::ostream& operator<<(std::ostream& out, const Image& image) {
    out << image.width << " x " << image.height << std::hex;
    for (size_t i = 0; i < std::min<size_t>(image.pixels.size(), 24); ++i) out << ' ' << image.pixels[i];
    return out << std::dec;
}

std::string DrawingOf(const Image& image) {
    std::string rows;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) rows += image.At(x, y) == 0 ? '#' : '.';
        rows += '/';
    }
    return rows;
}

Bitmap MakePicture(int width, int height, Layout layout, unsigned seed) {
    Bitmap bitmap = Create(width, height, layout, TestPalette(layout.bits, seed).data());
    std::mt19937 random(seed);
    std::vector<COLORREF> above(width);
    COLORREF value = 0;
    Paint(bitmap, [&](int x, int y) {
        if (y % 5 == 4) return above[x];
        if (x == 0 || y % 2 == 0 || random() % 12 == 0) value = (random() & 0xFFFFFF) | ColorRawIndex;
        return above[x] = value;
    });
    return bitmap;
}

Image Gradients(int width, int height) {
    Image image{width, height};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int wave = static_cast<int>(128 + 100 * std::sin((x + 2 * y) / 17.0));
            image.pixels.push_back(RGB(x * 255 / width, y * 255 / height, wave));
        }
    }
    return image;
}

Bitmap FromImage(const Image& image, Layout layout) {
    Bitmap bitmap = Create(image.width, image.height, layout, nullptr);
    Paint(bitmap, [&](int x, int y) { return image.At(x, y); });
    return bitmap;
}

std::vector<uint8_t> StorageOf(BitmapRecord& bitmap) {
    std::vector<uint8_t> bytes(bitmap.ImageSize);
    Expect(MV_GetBitmapRow(&bitmap, bytes.data(), 0, bitmap.ImageSize) > 0, "the bitmap has no pixels to read");
    return bytes;
}

Image ImageOf(BitmapRecord& bitmap) {
    const std::vector<uint8_t> storage = StorageOf(bitmap);
    const int bits = bitmap.BitsPerPixel;
    RGBQUAD palette[256] = {};
    Expect(bits > 8 || MV_GetBitmapColors(&bitmap, 0, bitmap.ColourCount, palette) == StatusOk,
           "the bitmap has no palette");
    Image image{bitmap.Width, bitmap.Height};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* pixel = &storage[RowOf(bitmap, y) * bitmap.BytesPerLine + x * bits / 8];
            if (bits > 8) {
                image.pixels.push_back(DirectColor(pixel, bits, bitmap.ColourOrder));
            } else {
                const RGBQUAD entry = palette[*pixel >> (8 - bits - x * bits % 8) & ((1 << bits) - 1)];
                image.pixels.push_back(RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue));
            }
        }
    }
    return image;
}

int MaxDifference(const Image& a, const Image& b) {
    int largest = 0;
    ForEachDifference(a, b, [&](int difference) { largest = std::max(largest, std::abs(difference)); });
    return largest;
}

double Psnr(const Image& a, const Image& b) {
    double squares = 0;
    ForEachDifference(a, b, [&](int difference) { squares += difference * difference; });
    return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255 * 3 * static_cast<double>(a.pixels.size()) / squares);
}

std::vector<uint8_t> ToPpm(const Image& image) {
    const std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    for (const COLORREF pixel : image.pixels) {
        for (const int shift : {0, 8, 16}) bytes.push_back(static_cast<uint8_t>(pixel >> shift));
    }
    return bytes;
}

Image ParsePnm(const std::vector<uint8_t>& bytes) {
    Expect(bytes.size() > 2 && bytes[0] == 'P' && bytes[1] >= '4' && bytes[1] <= '6', "not a binary PNM file");
    const uint8_t kind = bytes[1];
    size_t at = 2;
    Image image{PnmNumber(bytes, at), PnmNumber(bytes, at)};
    const int maximum = kind == '4' ? 1 : PnmNumber(bytes, at);
    const auto sample = [&] {
        const int first = bytes.at(at++);
        return ((maximum > 255 ? first << 8 | bytes.at(at++) : first) * 255 + maximum / 2) / maximum;
    };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int red = kind != '4' ? sample() : bytes.at(at + x / 8) >> (7 - x % 8) & 1 ? 0 : 255;
            const int green = kind == '6' ? sample() : red;
            const int blue = kind == '6' ? sample() : red;
            image.pixels.push_back(RGB(red, green, blue));
        }
        if (kind == '4') at += (image.width + 7) / 8;
    }
    return image;
}

ProgressLog::ProgressLog(int stopAt) : stopAt_(stopAt) {
    activeLog = this;
    MV_SetStatusCallBack(Record);
}

ProgressLog::~ProgressLog() {
    MV_SetStatusCallBack(nullptr);
    activeLog = nullptr;
}

int MV_CDECL ProgressLog::Record(int percent) {
    const bool stop = std::ssize(activeLog->calls_) == activeLog->stopAt_;
    activeLog->calls_.push_back(percent);
    return stop ? kStop : int{StatusOk};
}

PageOption::PageOption(int page, int flags) {
    SetOptions(page, flags);
}

PageOption::~PageOption() {
    SetOptions(0, TiffOptNoSubfileType);
}

}  // namespace mivo::test
