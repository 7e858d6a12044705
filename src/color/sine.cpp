#include "color/sine.h"

#include <cmath>
#include <numbers>

namespace mivo {

// An operation needs one angle, so no table is kept. No value lies so near a half that the rounding could differ
// between one runtime's sin and another's.
int SinHundredthDegree(int angle) {
    return static_cast<int>(std::lround(kQ14One * std::sin(NormalAngle(angle) * std::numbers::pi / kHalfTurn)));
}

int CosHundredthDegree(int angle) {
    return SinHundredthDegree(NormalAngle(angle) + kQuarterTurn);
}

}  // namespace mivo
