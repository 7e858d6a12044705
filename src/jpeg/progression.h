// The course of a multi-scan frame: which bits of which coefficients have come, and after which scans to show them.
#pragma once

#include "jpeg/params.h"

namespace mivo::jpeg {

// The pictures that a multi-scan frame gives before its finished one.
enum class DisplayMode {
    None,
    Outline,  // once every component has begun its DC and its AC coefficients
    Stages,   // as each of these is reached, after each first DC scan, and after the first AC scan of luminance
    EveryScan,
};

class Progression {
public:
    Progression(int componentCount, DisplayMode mode);

    // Notes a scan, and tells whether it is to be shown. ErrJpegData for bits that are out of turn, which also sets a
    // bound to the number of scans.
    bool Add(const Scan& scan);

    bool AllHaveBegun() const;
    bool Complete() const;

private:
    static constexpr int8_t kUnsent = -1;

    bool IsDisplayPoint(const Scan& scan);

    std::array<std::array<int8_t, kBlockSize>, kMaxComponents> shifts_{};  // the low bits that are still to come
    DisplayMode mode_;
    int withoutDc_;  // components
    int withoutAc_;
};

}  // namespace mivo::jpeg
