// Spatial filters.
#include <cstdlib>

#include "processing/arithmetic.h"
#include "processing/work_lines.h"

namespace mivo {
namespace {

constexpr int kSmallDim = 3;
constexpr int kSmallCentre = 4;
constexpr int kDirections = 8;
using SmallCoefficients = std::array<int, kSmallDim * kSmallDim>;

// By PredefinedFilter, from FilterGradient on.
constexpr SmallCoefficients kEdgeKernels[] = {
    {1, 1, 1, 1, -2, 1, -1, -1, -1},      // gradient, north
    {1, 1, 1, -1, -2, 1, -1, -1, 1},      // north-east
    {-1, 1, 1, -1, -2, 1, -1, 1, 1},      // east
    {-1, -1, 1, -1, -2, 1, 1, 1, 1},      // south-east
    {-1, -1, -1, 1, -2, 1, 1, 1, 1},      // south
    {1, -1, -1, 1, -2, -1, 1, 1, 1},      // south-west
    {1, 1, -1, 1, -2, -1, 1, 1, -1},      // west
    {1, 1, 1, 1, -2, -1, 1, -1, -1},      // north-west
    {0, -1, 0, -1, 4, -1, 0, -1, 0},      // Laplacian, 4 neighbours
    {-1, -1, -1, -1, 8, -1, -1, -1, -1},  // 8 neighbours
    {1, -2, 1, -2, 4, -2, 1, -2, 1},      // weighted
    {-1, 0, -1, 0, 4, 0, -1, 0, -1},      // diagonal
    {0, -1, 0, 0, 2, 0, 0, -1, 0},        // second difference, vertical
    {0, 0, 0, -1, 2, -1, 0, 0, 0},        // horizontal
    {1, 2, 1, 0, 0, 0, -1, -2, -1},       // Sobel, horizontal edges
    {1, 0, -1, 2, 0, -2, 1, 0, -1},       // vertical edges
    {-1, -1, -1, 0, 0, 0, 1, 1, 1},       // Prewitt, horizontal edges
    {1, 0, -1, 1, 0, -1, 1, 0, -1},       // vertical edges
    {-1, 0, 0, 0, 1, 0, 0, 0, 0},         // shift and difference, diagonal
    {0, -1, 0, 0, 1, 0, 0, 0, 0},         // vertical
    {0, 0, 0, -1, 1, 0, 0, 0, 0},         // horizontal
    {-1, -1, -1, 2, 2, 2, -1, -1, -1},    // lines, horizontal
    {-1, 2, -1, -1, 2, -1, -1, 2, -1},    // vertical
    {-1, -1, 2, -1, 2, -1, 2, -1, -1},    // diagonal
    {2, -1, -1, -1, 2, -1, -1, -1, 2},    // the other diagonal
};
static_assert(FilterGradient + std::size(kEdgeKernels) == FilterLineOtherDiagonal + 1);

struct Kernel {
    std::span<const int> coefficients;
    int dim = kSmallDim;
    int divisor = 1;
    int bias = 0;
};

// No sum, quotient or unclamped result is further from zero than this, and neither is the divisor.
int64_t LargestMagnitude(const Kernel& kernel) {
    int64_t weight = 0;
    for (const int64_t coefficient : kernel.coefficients) weight += std::abs(coefficient);
    Require(weight < INT64_MAX / kLevels, ErrBadParameter);
    return std::max(weight * kMaxLevel + std::abs(int64_t{kernel.bias}), std::abs(int64_t{kernel.divisor}));
}

template <class Sum>
void AddProducts(Sum* __restrict sums, size_t size, const uint8_t* levels, Sum coefficient) {
    for (size_t i = 0; i < size; ++i) sums[i] = static_cast<Sum>(sums[i] + levels[i] * coefficient);
}

// Turns the sums into levels, and leaves them zero for the next line.
template <class Sum>
void FinishSums(Sum* __restrict sums, ByteSpan line, int divisor, Sum bias) {
    using Magnitude = std::make_unsigned_t<Sum>;
    const Divider<Magnitude> divide(std::abs(int64_t{divisor}));
    const Sum sign = divisor < 0 ? -1 : 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const Sum sum = std::exchange(sums[i], 0);
        const auto quotient = static_cast<Sum>(divide(static_cast<Magnitude>(std::max<Sum>(sum, -sum))));
        line[i] = ClampLevel<Sum>(bias + ((sum ^ sign) < 0 ? -quotient : quotient));
    }
}

template <class Sum>
void ConvolveWith(BitmapRecord& bitmap, const Kernel& kernel) {
    const int dim = kernel.dim;
    LineWindow window(bitmap, dim, dim / 2, dim == kSmallDim ? Walk::StorageRows : Walk::ImageLines);
    Vector<Sum> sums(window.LineSize());
    window.RunWide([&](ByteSpan line) {
        for (int i = 0; i < dim * dim; ++i) {
            const uint8_t* levels = window.At(i / dim) + (i % dim - (dim - 1) / 2) * window.Channels();
            if (kernel.coefficients[i] != 0) AddProducts<Sum>(sums.data(), sums.size(), levels, kernel.coefficients[i]);
        }
        FinishSums<Sum>(sums.data(), line, kernel.divisor, kernel.bias);
    });
}

void Convolve(BitmapRecord& bitmap, const Kernel& kernel) {
    WithSumType(2 * static_cast<uint64_t>(LargestMagnitude(kernel)),
                [&]<class Sum>(Sum) { ConvolveWith<std::make_signed_t<Sum>>(bitmap, kernel); });
}

void Sharpen(BitmapRecord& bitmap, int strength) {
    constexpr int kNeighbours = 8;
    constexpr int kMostExtraWeight = 71;  // that the centre has, at the least strength
    Require(strength >= -kFullChange && strength <= kFullChange, ErrBadParameter);
    if (strength == 0) return;
    const int weight = 1 + (kFullChange - std::abs(strength)) * kMostExtraWeight / (kFullChange - 1);
    SmallCoefficients coefficients;
    coefficients.fill(strength > 0 ? -1 : 1);
    coefficients[kSmallCentre] = strength > 0 ? weight + kNeighbours : weight;
    Convolve(bitmap, {.coefficients = coefficients, .divisor = strength > 0 ? weight : weight + kNeighbours});
}

// Half the full depth gives the plain difference of two opposite neighbours; either extreme is 17 times off that.
void Emboss(BitmapRecord& bitmap, unsigned direction, unsigned depth) {
    constexpr int kNeighbourAt[kDirections] = {1, 2, 5, 8, 7, 6, 3, 0};
    constexpr int kPlainDepth = kFullChange / 2;
    constexpr int kSteps = 16;
    Require(direction < kDirections && depth <= kFullChange, ErrBadParameter);
    const int factor = 1 + (kSteps * std::abs(static_cast<int>(depth) - kPlainDepth) + kPlainDepth / 2) / kPlainDepth;
    const bool deep = depth > kPlainDepth;
    SmallCoefficients coefficients{};
    coefficients[kNeighbourAt[direction]] = deep ? factor : 1;
    coefficients[kNeighbourAt[(direction + kDirections / 2) % kDirections]] = deep ? -factor : -1;
    Convolve(bitmap, {.coefficients = coefficients, .divisor = deep ? 1 : factor, .bias = kMidLevel});
}

void FilterByIndex(BitmapRecord& bitmap, unsigned index) {
    Require(index <= FilterLineOtherDiagonal, ErrBadParameter);
    if (index < FilterGradient) return Emboss(bitmap, index - FilterEmboss, kFullChange / 2);
    Convolve(bitmap, {kEdgeKernels[index - FilterGradient]});
}

void Filter(BitmapRecord& bitmap, const SpatialFilterRecord* filter) {
    const auto address = reinterpret_cast<uintptr_t>(filter);
    if (address <= UINT16_MAX) return FilterByIndex(bitmap, static_cast<unsigned>(address));
    const int64_t count = int64_t{filter->dim} * filter->dim;
    Require(filter->divisor != 0 && filter->dim > 0 && count <= INT_MAX / sizeof(int), ErrBadParameter);
    // The array runs on past its declared length, which the compiler must not count on.
    const auto* coefficients = reinterpret_cast<const int*>(address + offsetof(SpatialFilterRecord, coefficients));
    Convolve(bitmap, {{coefficients, static_cast<size_t>(count)}, filter->dim, filter->divisor, filter->bias});
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_SpatialFilterBitmap(BitmapRecord* bitmap, const SpatialFilterRecord* filter) {
    return Guard([&] { Filter(Allocated(bitmap), filter); });
}

int MV_API MV_SharpenBitmap(BitmapRecord* bitmap, int strength) {
    return Guard([&] { Sharpen(Allocated(bitmap), strength); });
}

int MV_API MV_EmbossBitmap(BitmapRecord* bitmap, unsigned direction, unsigned depth) {
    return Guard([&] { Emboss(Allocated(bitmap), direction, depth); });
}
