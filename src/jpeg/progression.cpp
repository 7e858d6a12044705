/*
 * Tracks, for each coefficient position of each component, how many low bits are still to come.
 * Add checks a scan against these counts, moves them on, and then lets IsDisplayPoint deduct the
 * components that have begun. Places past the component count stay at zero, which both
 * AllHaveBegun and Complete take as done.
 */
#include "jpeg/progression.h"

namespace mivo::jpeg {

Progression::Progression(int componentCount, DisplayMode mode)
    : mode_(mode), withoutDc_(componentCount), withoutAc_(componentCount) {
    for (int c = 0; c < componentCount; ++c) shifts_[c].fill(kUnsent);
}

bool Progression::Add(const Scan& scan) {
    const bool refines = scan.previousShift != 0;
    Require(!refines || scan.shift == scan.previousShift - 1, ErrJpegData);
    for (const int c : scan.Components()) {
        for (int position = scan.first; position <= scan.last; ++position) {
            // After a first scan with shift 2, a position takes only a refinement from 2 to 1,
            // then one from 1 to 0.
            Require(shifts_[c][position] == (refines ? scan.previousShift : kUnsent), ErrJpegData);
            shifts_[c][position] = static_cast<int8_t>(scan.shift);
        }
    }
    return IsDisplayPoint(scan);
}

bool Progression::IsDisplayPoint(const Scan& scan) {
    const bool firstDc = scan.previousShift == 0 && scan.first == 0;
    const bool firstAc = scan.previousShift == 0 && scan.first <= 1 && scan.last > 1;
    // Add has refused repeated first scans by now, so no component is deducted twice.
    if (firstDc) withoutDc_ -= scan.componentCount;
    if (firstAc) withoutAc_ -= scan.componentCount;
    switch (mode_) {
        case DisplayMode::Outline: return (firstDc || firstAc) && withoutDc_ == 0 && withoutAc_ == 0;
        case DisplayMode::Stages: return firstDc || (firstAc && (withoutAc_ == 0 || scan.components[0] == 0));
        default: return mode_ == DisplayMode::EveryScan;
    }
}

bool Progression::AllHaveBegun() const {
    return std::ranges::all_of(shifts_, [](const auto& component) { return component[0] != kUnsent; });
}

bool Progression::Complete() const {
    return shifts_ == decltype(shifts_){};
}

}  // namespace mivo::jpeg
