// Sines and cosines of hundredths of a degree, in 14-bit fixed point.
#pragma once

#include <cstdint>

namespace mivo {

inline constexpr int kQ14One = 16384;
inline constexpr int kQuarterTurn = 9000;
inline constexpr int kHalfTurn = 2 * kQuarterTurn;
inline constexpr int kFullTurn = 4 * kQuarterTurn;

// The same direction within 0 .. kFullTurn - 1.
constexpr int NormalAngle(int64_t angle) {
    return static_cast<int>((angle % kFullTurn + kFullTurn) % kFullTurn);
}

// Of any angle, rounded to the nearest.
int SinHundredthDegree(int angle);
int CosHundredthDegree(int angle);

// A coordinate that moves in steps of at most kQ14One. Its fraction may have either sign, so the whole part lags
// behind in whichever direction it is moving.
struct Q14Coordinate {
    int whole = 0;
    int fraction = 0;

    void Add(int step) {
        fraction += step;
        if (fraction >= kQ14One) {
            fraction -= kQ14One;
            ++whole;
        } else if (fraction <= -kQ14One) {
            fraction += kQ14One;
            --whole;
        }
    }

    // Where any number of steps in one direction lead.
    Q14Coordinate Plus(int64_t distance) const {
        const int64_t total = fraction + distance;
        return {static_cast<int>(whole + total / kQ14One), static_cast<int>(total % kQ14One)};
    }
};

}  // namespace mivo
