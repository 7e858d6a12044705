#include "core/progress.h"

#include <algorithm>

#include "core/memory.h"
#include "core/status.h"

namespace mivo {
namespace {

// The first of `units` steps after which a percentage has risen by `rise` of `range`: rise * units / range rounded up,
// without the product, which a spiral over a huge target takes past 64 bits.
int64_t FirstStepOf(int64_t rise, int64_t units, int64_t range) {
    return rise * (units / range) + CeilDiv(rise * (units % range), range);
}

// How far a percentage has risen over `range` after `done` of `units` steps: done * range / units rounded down.
int64_t RiseAfter(int64_t done, int64_t units, int64_t range) {
    if (range <= 0 || done <= INT64_MAX / range) return done * range / units;
    int64_t low = 0;  // the largest rise whose first step is done
    for (int64_t high = range; low < high;) {
        const int64_t middle = high - (high - low) / 2;
        if (FirstStepOf(middle, units, range) <= done) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

}  // namespace

Progress::Progress(int64_t units, int from, int to) : units_(units), from_(from), to_(to), reported_(from) {
    ReportProgress(from);
}

void Progress::Step() {
    if (!callback_ || done_ >= units_) return;
    const int percent = from_ + static_cast<int>(RiseAfter(++done_, units_, to_ - from_));
    if (std::exchange(reported_, percent) != percent) Check(callback_(percent));
}

void Progress::Advance(int64_t steps) {
    const int64_t last = std::min(units_, done_ + steps);
    const int64_t range = to_ - from_;
    while (callback_ && done_ < last) {
        if (range <= 0) {
            // The percentage does not rise: over a stage of no share only one of the steps can report it.
            if (range == 0) done_ = last - 1;
            Step();
            continue;
        }
        // The first step that can raise the percentage past the one reported.
        const int64_t rising = std::max(done_ + 1, FirstStepOf(reported_ - from_ + 1, units_, range));
        done_ = std::min(rising, last + 1) - 1;
        if (done_ < last) Step();
    }
}

void Progress::StepTo(int64_t part, int64_t whole) {
    for (const int64_t due = units_ * part / whole; callback_ && done_ < due;) Step();
}

void Progress::NextStage(int64_t units, int share) {
    units_ = units;
    done_ = 0;
    from_ = std::exchange(to_, to_ + share);
}

void ReportProgress(int percent) {
    if (settings.statusCallback) Check(settings.statusCallback(percent));
}

}  // namespace mivo
