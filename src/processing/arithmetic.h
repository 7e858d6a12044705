// Sums and quotients of channel values, in the narrowest type that holds them: that is the one that vectorises best.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/pixels.h"
#include "core/status.h"

namespace mivo {

inline constexpr int kLevels = kMaxLevel + 1;

// Strengths and changes are given in thousandths.
inline constexpr int kFullChange = 1000;

// That many thousandths of `scale`. Negative ones come out rounded toward zero.
inline int ScaleChange(int64_t change, int scale) {
    Require(change >= -kFullChange && change <= kFullChange, ErrBadParameter);
    return (static_cast<int>(change) * scale + kFullChange / 2) / kFullChange;
}

// Calls visit(Sum{}) with the narrowest unsigned type that holds `largest`.
template <class Visit>
void WithSumType(uint64_t largest, Visit&& visit) {
    if (largest <= UINT16_MAX) return visit(uint16_t{});
    if (largest <= UINT32_MAX) return visit(uint32_t{});
    visit(uint64_t{});
}

// Exact unsigned division by one number, many times over.
template <class T>
class Divider {
public:
    explicit Divider(uint64_t divisor)
        : divisor_(static_cast<T>(divisor)), reciprocal_(std::numeric_limits<T>::max() / divisor_) {}

    T operator()(T value) const {
        if constexpr (sizeof(T) == sizeof(uint64_t)) {
            return value / divisor_;
        } else {
            // The reciprocal was rounded down, so the estimate is right or one short.
            using Wide = std::conditional_t<sizeof(T) == sizeof(uint16_t), uint32_t, uint64_t>;
            const T estimate = static_cast<T>(Wide{value} * reciprocal_ >> std::numeric_limits<T>::digits);
            return static_cast<T>(estimate + (static_cast<T>(value - estimate * divisor_) >= divisor_));
        }
    }

private:
    T divisor_;
    T reciprocal_;
};

}  // namespace mivo
