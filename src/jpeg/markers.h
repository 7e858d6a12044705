// The marker codes of T.81 table B.1 that this codec knows.
#pragma once

#include <cstdint>

namespace mivo::jpeg {

inline constexpr uint8_t kMarkerPrefix = 0xFF;
inline constexpr int kRestartMarkers = 8;

enum Marker : uint8_t {
    kStuffed = 0x00,  // no marker: the prefix was a byte of data
    kSof0 = 0xC0,
    kSof1 = 0xC1,
    kSof2 = 0xC2,
    kDht = 0xC4,
    kRst0 = 0xD0,
    kSoi = 0xD8,
    kEoi = 0xD9,
    kSos = 0xDA,
    kDqt = 0xDB,
    kDnl = 0xDC,
    kDri = 0xDD,
    kApp0 = 0xE0,
    kApp1 = 0xE1,
    kApp14 = 0xEE,
    kApp15 = 0xEF,
    kCom = 0xFE,
};

constexpr bool IsRestart(int code) {
    return code >= kRst0 && code < kRst0 + kRestartMarkers;
}

}  // namespace mivo::jpeg
