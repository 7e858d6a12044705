// Reports to the caller's StatusCallback. A result other than StatusOk is thrown as a Failure.
#pragma once

#include <cstdint>

#include "core/scope.h"
#include "core/settings.h"

namespace mivo {

// Reports `from` at once, and from + floor(n (to - from) / units) after the nth step whenever that has risen.
class Progress {
public:
    explicit Progress(int64_t units, int from = 0, int to = 100);
    void Step();

    // Reports what `steps` calls of Step would, in time that does not grow with their number.
    void Advance(int64_t steps);

    // Takes the steps that are due when `part` of `whole` is done, for work that does not go unit by unit.
    void StepTo(int64_t part, int64_t whole);
    void Finish() { StepTo(1, 1); }

    // Goes on over another `share` percent, without reporting again the percentage that was reached.
    void NextStage(int64_t units, int share);

private:
    StatusCallback callback_ = settings.statusCallback;
    int64_t units_;
    int64_t done_ = 0;
    int from_;
    int to_;
    int reported_;
};

// Reports one percentage, for operations whose steps have fixed shares.
void ReportProgress(int percent);

// Keeps an inner operation quiet, so that the caller sees one rising sequence.
struct SuspendedProgress : ScopedValue<StatusCallback> {
    SuspendedProgress() : ScopedValue(settings.statusCallback, nullptr) {}
};

}  // namespace mivo
