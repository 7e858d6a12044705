// What start-up learns about the process, and the options that callers set for all of it.
#pragma once

#include <algorithm>

#include "mivo.h"

namespace mivo {

inline constexpr int kDefaultResolution = 150;

struct Settings {
    bool win32s = false;
    HINSTANCE module = nullptr;
    int defaultDitherMethod = DitherOrdered;
    StatusCallback statusCallback = nullptr;
    TiffOptionsRecord options = {kDefaultResolution, kDefaultResolution, TiffOptNoSubfileType};
};

inline constinit Settings settings;

// The page that the multi-page formats are to read, counted from 1.
inline int WantedPage() {
    return std::max(settings.options.OptPage, 1);
}

}  // namespace mivo
