#include "color/dither.h"

#include <emmintrin.h>

#include <bit>

#include "color/fixed_index.h"
#include "color/remake.h"
#include "color/screens.h"

namespace mivo {
namespace {

// ---- Matchers: the entry for a pixel (Find), and the index for a pixel under a threshold of the matrix (Ordered) ----

constexpr Rgb Unpack(uint32_t pixel) {
    return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)};
}

// The pixel with every channel moved by as much of the threshold as suits the spacing of the depth's colours.
uint32_t Shaken(uint32_t pixel, int threshold, int bits) {
    const int shift = bits == 1 ? 0 : bits == 4 ? 2 : 3;
    const __m128i offset = _mm_set1_epi16(static_cast<int16_t>((threshold - 128) >> shift));
    const __m128i channels = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), _mm_setzero_si128());
    return _mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(channels, offset), offset));
}

template <int Bits>
struct FixedMatcher {
    const RGBQUAD* palette = FixedPalette(Bits).data();

    Match Find(uint32_t pixel) const {
        const unsigned index = Index(pixel);
        return LoadUnaligned<uint32_t>(palette + index) | index << 24;
    }

    static uint8_t Index(uint32_t pixel) { return static_cast<uint8_t>(FixedIndexFor<Bits>(Unpack(pixel))); }

    static uint8_t Ordered(uint32_t pixel, int threshold) {
        return static_cast<uint8_t>(OrderedIndexFor<Bits>(Unpack(pixel), threshold));
    }
};

struct CachedMatcher {
    NearestCache& cache;
    int bits;

    Match Find(uint32_t pixel) const { return cache.Find(pixel); }
    uint8_t Index(uint32_t pixel) const { return IndexOf(Find(pixel)); }
    uint8_t Ordered(uint32_t pixel, int threshold) const { return Index(Shaken(pixel, threshold, bits)); }
};

// ---- Error diffusion ----

constexpr int kReach = 3;  // of the widest kernel: to either side, and down
constexpr int kLanes = 4;  // blue, green, red and one that is not used

// The shares of a pixel's error that its neighbours get. The pixel is in the middle of the first row.
struct Kernel {
    int divisor;
    int16_t weights[kReach + 1][2 * kReach + 1];

    constexpr int Rows() const {
        return static_cast<int>(std::ranges::count_if(weights, [](auto& row) { return std::ranges::max(row) > 0; }));
    }
};

// clang-format off
constexpr Kernel kKernels[] = {
    {16,  {{0, 0, 0, 0, 7, 0, 0},  {0, 0, 3, 5, 1, 0, 0}}},                         // DitherFloydSteinberg
    {42,  {{0, 0, 0, 0, 8, 4, 0},  {0, 2, 4, 8, 4, 2, 0}, {0, 1, 2, 4, 2, 1, 0}}},  // DitherStucki
    {32,  {{0, 0, 0, 0, 8, 4, 0},  {0, 2, 4, 8, 4, 2, 0}}},                         // DitherBurkes
    {32,  {{0, 0, 0, 0, 5, 3, 0},  {0, 2, 4, 5, 4, 2, 0}, {0, 0, 2, 3, 2, 0, 0}}},  // DitherSierra
    {200, {{0, 0, 0, 0, 0, 32, 0}, {12, 0, 26, 0, 30, 0, 16},                       // DitherStevensonArce
           {0, 12, 0, 26, 0, 12, 0}, {5, 0, 12, 0, 12, 0, 5}}},
    {48,  {{0, 0, 0, 0, 7, 5, 0},  {0, 3, 5, 7, 5, 3, 0}, {0, 1, 3, 5, 3, 1, 0}}},  // DitherJarvisJudiceNinke
};
// clang-format on

// On a pixel's own line, its error goes only to the two pixels after it.
constexpr bool SendsOnlyRightward(const Kernel& kernel) {
    const auto& own = kernel.weights[0];
    return std::all_of(own, own + kReach + 1, [](int16_t weight) { return weight == 0; }) && own[2 * kReach] == 0;
}
static_assert(std::ranges::all_of(kKernels, SendsOnlyRightward));

constexpr const Kernel& KernelOf(int method) {
    return kKernels[method - DitherFloydSteinberg];
}

constexpr bool IsDiffusion(int method) {
    return method != DitherNearestColor && method != DitherOrdered;
}

// The errors of a line have a margin of zeros on both sides.
constexpr int64_t ErrorsPerLine(int64_t width) {
    return (width + 2 * kReach) * kLanes;
}

// Calls visit(std::integral_constant<int, i>) for i = 0 .. Count - 1.
template <int Count, class Visit>
[[gnu::always_inline]] inline void Unrolled(Visit visit) {
    [&]<int... I>(std::integer_sequence<int, I...>) {
        (visit(std::integral_constant<int, I>{}), ...);
    }(std::make_integer_sequence<int, Count>{});
}

__m128i ToLanes(uint32_t pixel) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), zero), zero);
}

uint32_t ClampedPixel(__m128i lanes) {
    const __m128i words = _mm_packs_epi32(lanes, lanes);
    return _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
}

// An error fits 16 bits, so SSE2's one multiplication that gives 32 bits serves.
template <int Weight>
__m128i AddShare(__m128i sum, __m128i error) {
    return Weight == 0 ? sum : _mm_add_epi32(sum, _mm_madd_epi16(error, _mm_set1_epi32(Weight)));
}

// Truncates towards zero.
template <unsigned Divisor>
__m128i Divide(__m128i sum) {
    if constexpr (std::has_single_bit(Divisor)) {
        constexpr int kShift = std::countr_zero(Divisor);
        return _mm_srai_epi32(_mm_add_epi32(sum, _mm_srli_epi32(sum, 32 - kShift)), kShift);
    } else {
        // No quotient passes 255, so the excess lifts the exact ones over their rounding and no other to the next.
        constexpr auto kReciprocal = static_cast<float>(1.000001 / Divisor);
        return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(kReciprocal)));
    }
}

struct DiffusedLine {
    std::span<const uint32_t> pixels;
    uint8_t* indices;
    int32_t* errors;  // of as many lines as the kernel has rows, used in turn
    unsigned number;

    // At the first pixel of the line that is `up` lines above.
    int32_t* ErrorsOf(int up, int rows) const {
        return errors + (number + rows - up) % rows * ErrorsPerLine(std::ssize(pixels)) + kReach * kLanes;
    }
};

// The usual method scatters: once pixel (x, y) is matched, its error e goes to every neighbour (x + d, y + up) as
// e * weights[up][kReach + d], and each pixel adds up what it has been sent. Here each pixel gathers instead: just
// before (x, y) is matched it reads the error of every (x - d, y - up) that has a weight for it. Every such sender lies
// earlier on its line or on a line above, so its error is final by then, and the sum is the scattered one term for
// term; it is then divided once, truncating towards zero. That costs one store for a pixel instead of up to twelve.
//
// What keeps the reads right:
//  - `errors` holds the errors of the last kRows lines, line n in slot n % kRows. The current line's slot is that of
//    the line kRows above, which no weight reaches; its entries from x on still hold that old line and are not read.
//  - Each slot has kReach entries on either side that are never written, and all slots start as zeros, so a sender
//    beyond an edge or above the first line adds nothing.
//  - On the current line only x - 1 (kept in `previous`) and x - 2 send; SendsOnlyRightward checks every kernel.
//  - An error is the clamped colour less the entry matched, within -255..255, so it fits the 16 bits of AddShare.
template <int Method, class Matcher>
[[gnu::flatten]] void DitherLineDiffuse(const DiffusedLine line, const Matcher matcher) {
    static constexpr Kernel kKernel = KernelOf(Method);
    constexpr int kRows = kKernel.Rows();
    __m128i_u* errors[kRows];
    for (int up = 0; up < kRows; ++up) errors[up] = reinterpret_cast<__m128i_u*>(line.ErrorsOf(up, kRows));
    __m128i previous = _mm_setzero_si128();
    for (size_t x = 0; x < line.pixels.size(); ++x) {
        __m128i sum = AddShare<kKernel.weights[0][kReach + 2]>(_mm_setzero_si128(), *(errors[0] + x - 2));
        Unrolled<(kRows - 1) * (2 * kReach + 1)>([&](auto tap) {
            constexpr int kUp = 1 + tap / (2 * kReach + 1);
            constexpr int kColumn = tap % (2 * kReach + 1);
            sum = AddShare<kKernel.weights[kUp][kColumn]>(sum, *(errors[kUp] + x + kReach - kColumn));
        });
        sum = AddShare<kKernel.weights[0][kReach + 1]>(sum, previous);
        const uint32_t wanted = ClampedPixel(_mm_add_epi32(ToLanes(line.pixels[x]), Divide<kKernel.divisor>(sum)));
        const Match match = matcher.Find(wanted);
        line.indices[x] = IndexOf(match);
        errors[0][x] = previous = _mm_sub_epi32(ToLanes(wanted), ToLanes(match));
    }
}

template <class Matcher>
void DitherLineOrdered(std::span<const uint32_t> pixels, uint8_t* indices, const ScreenRow thresholds,
                       const Matcher matcher) {
    size_t x = 0;
    for (; x + kScreenSize <= pixels.size(); x += kScreenSize) {
        for (size_t i = 0; i < kScreenSize; ++i) indices[x + i] = matcher.Ordered(pixels[x + i], thresholds[i]);
    }
    for (; x < pixels.size(); ++x) indices[x] = matcher.Ordered(pixels[x], thresholds[x % kScreenSize]);
}

// ---- The run between MV_StartDithering and MV_StopDithering ----

// It keeps the shape of the lines, because the caller can change the record in the meantime.
struct DitherState {
    Ditherer ditherer;
    int width;
    int sourceBits;
    int targetBits;
};

void StopDithering(BitmapRecord& bitmap) {
    const Owned<DitherState> state(static_cast<DitherState*>(std::exchange(bitmap.DitherStatePointer, nullptr)));
}

void StartDithering(BitmapRecord& bitmap, const RGBQUAD* palette, int colors) {
    Require(colors > 0 && colors <= kMaxColors && IsDepth(bitmap.BitsPerPixel), ErrBadParameter);
    const int bits = DepthForColors(colors);
    const PaletteView target(palette ? palette : FixedPalette(bits).data(), colors);
    Ditherer ditherer(FormatOf(bitmap), bitmap.Width, bitmap.DitherMethod, target, bits);
    bitmap.DitherStatePointer =
        MakeOwned<DitherState>(DitherState{std::move(ditherer), bitmap.Width, bitmap.BitsPerPixel, bits}).release();
}

}  // namespace

Ditherer::Ditherer(const PixelFormat& source, int width, int method, PaletteView target, int targetBits,
                   MatchTable shared)
    : toPixels_(source, {32, OrderBgr}), width_(width), method_(method), targetBits_(targetBits) {
    Require(width >= 0 && method >= DitherNearestColor && method <= DitherOrdered, ErrBadParameter);
    Require(IsPaletteDepth(targetBits) && !target.empty(), ErrBadParameter);
    target = target.first(std::min<size_t>(target.size(), ColorsAtDepth(targetBits)));
    const int depth = DepthForColors(static_cast<int>(target.size()));
    if (shared.empty() && SameEntries(target, FixedPalette(depth))) {
        fixedBits_ = depth;
    } else {
        cache_ = MakeOwned<NearestCache>(target, shared);
    }
    if (IsDiffusion(method)) errors_.resize(CheckedSize(ErrorsPerLine(width) * KernelOf(method).Rows(), ErrNoMemory));
    pixels_.resize(width);
    indices_.resize(width);
}

template <class Matcher>
void Ditherer::ChooseIndices(Matcher matcher) {
    if (method_ == DitherNearestColor) {
        std::ranges::transform(pixels_, indices_.begin(), [matcher](uint32_t pixel) { return matcher.Index(pixel); });
    } else if (method_ == DitherOrdered) {
        DitherLineOrdered(pixels_, indices_.data(), kOrderedDitherMatrix[lineCounter_ % kScreenSize], matcher);
    } else {
        Unrolled<std::size(kKernels)>([&](auto kernel) {
            constexpr int kMethod = DitherFloydSteinberg + kernel;
            if (method_ != kMethod) return;
            DitherLineDiffuse<kMethod>({pixels_, indices_.data(), errors_.data(), lineCounter_}, matcher);
        });
    }
}

void Ditherer::DitherLine(ByteView source, ByteSpan target) {
    Require(std::ssize(target) >= RowBytes(width_, targetBits_), ErrBadParameter);
    toPixels_.Convert(source, {reinterpret_cast<uint8_t*>(pixels_.data()), pixels_.size() * sizeof(uint32_t)}, width_);
    if (cache_) {
        ChooseIndices(CachedMatcher{*cache_, targetBits_});
    } else {
        WithPaletteDepth(fixedBits_, [&]<class Pixel>(Pixel) { ChooseIndices(FixedMatcher<Pixel::kBits>{}); });
    }
    ++lineCounter_;
    WithPaletteDepth(targetBits_, [&]<class Pixel>(Pixel) {
        StorePixels<Pixel::kBits>(target.data(), width_, [indices = indices_.data()](size_t x) { return indices[x]; });
    });
}

void DitherBitmapToNew(BitmapRecord& source, OwnedBitmap& target, int method, int bits) {
    Require(IsPaletteDepth(bits) && bits <= source.BitsPerPixel, ErrNotSupported);
    InitAtDepth(target, source, bits);
    target.ColourOrder = OrderBgr;
    AllocateStorage(target);
    UseFixedPalette(target);
    Ditherer ditherer(FormatOf(source), source.Width, method, FixedPalette(bits), bits);
    RemakeRows(source, target, [&](ByteView from, ByteSpan to) { ditherer.DitherLine(from, to); });
}

}  // namespace mivo

using namespace mivo;

int MV_API MV_StartDithering(BitmapRecord* bitmap, const RGBQUAD* palette, int colours) {
    return Guard([&] { StartDithering(Required(bitmap, ErrNoBitmap), palette, colours); });
}

int MV_API MV_DitherLine(BitmapRecord* bitmap, const void* sourceRow, void* targetRow) {
    return Guard([&] {
        DitherState& state = Required(static_cast<DitherState*>(Required(bitmap, ErrNoBitmap).DitherStatePointer));
        Require(sourceRow && targetRow && bitmap->Width == state.width && bitmap->BitsPerPixel == state.sourceBits,
                ErrBadParameter);
        state.ditherer.DitherLine(
            ByteView(static_cast<const uint8_t*>(sourceRow), RowBytes(state.width, state.sourceBits)),
            ByteSpan(static_cast<uint8_t*>(targetRow), RowBytes(state.width, state.targetBits)));
    });
}

int MV_API MV_StopDithering(BitmapRecord* bitmap) {
    return Guard([&] { StopDithering(Required(bitmap, ErrNoBitmap)); });
}

int MV_API MV_DitherBitmap(BitmapRecord* bitmap, int method, int bits) {
    return Guard([&] {
        OwnedBitmap result;
        DitherBitmapToNew(Allocated(bitmap), result, method, bits);
        result.Replace(*bitmap);
    });
}
