// Resolutions: records keep dots per inch, DIBs pixels per metre, and TIFF and JFIF may count per centimetre.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

namespace mivo {

constexpr int ToDotsPerInch(int64_t perMetre) {
    return static_cast<int>((perMetre * 254 + 5000) / 10000);
}

constexpr int ToPixelsPerMetre(int64_t perInch) {
    return static_cast<int>(std::clamp<int64_t>((perInch * 10000 + 127) / 254, 0, INT_MAX));
}

constexpr int64_t PerCentimetreToPerInch(int64_t dots) {
    return (dots * 254 + 50) / 100;
}

}  // namespace mivo
